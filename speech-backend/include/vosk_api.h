#pragma once
// The recogniser's C interface: the functions the game resolves by name from libvosk.so, with the
// argument and return kinds the game's binding layer uses. Our implementation runs on PocketSphinx
// (speech-backend/src); this header is the manual for callers.
//
// Contents
//   Models          vosk_model_new, vosk_model_free, vosk_model_find_word
//   Recognisers     vosk_recognizer_new, vosk_recognizer_new_grm, vosk_recognizer_new_spk,
//                   vosk_recognizer_free
//   Options         vosk_recognizer_set_max_alternatives, vosk_recognizer_set_words,
//                   vosk_recognizer_set_spk_model
//   Audio           vosk_recognizer_accept_waveform_s, vosk_recognizer_accept_waveform,
//                   vosk_recognizer_accept_waveform_f
//   Results         vosk_recognizer_result, vosk_recognizer_partial_result,
//                   vosk_recognizer_final_result, vosk_recognizer_reset
//   Process-wide    vosk_set_log_level, vosk_gpu_init, vosk_gpu_thread_init
//   Speaker models  vosk_spk_model_new, vosk_spk_model_free (not available: see below)
//
// Threads: a model may be shared by any number of recognisers on any threads; each recogniser is
// used by one thread at a time. Every function given a NULL handle does nothing (and returns NULL
// or 0). Diagnostics go to stderr, prefixed "vosk: ".

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VoskModel VoskModel;            // a loaded model folder
typedef struct VoskSpkModel VoskSpkModel;      // a speaker model (never created by this library)
typedef struct VoskRecognizer VoskRecognizer;  // one stream of audio being recognised

// Loads the model folder at `model_path` (UTF-8, zero-terminated; read during the call only).
// Returns NULL, and logs why, when the folder is missing, unreadable or incomplete. The model
// lives until vosk_model_free and until the last recogniser made from it is freed.
VoskModel* vosk_model_new(const char* model_path);
void vosk_model_free(VoskModel* model);
// Returns a non-negative id if `word` has a pronunciation in the model's dictionaries, else -1.
int vosk_model_find_word(VoskModel* model, const char* word);

// A recogniser over the whole English vocabulary. `sample_rate` is in Hz; only 16000 is accepted
// (any other rate returns NULL and logs why).
VoskRecognizer* vosk_recognizer_new(VoskModel* model, float sample_rate);
// A recogniser limited to the phrases of `grammar`, a JSON array of strings such as
// ["qul huwallahu ahad", "allahu akbar", "[unk]"]. Words are separated by spaces; "[unk]" asks
// for "[unk]" as the text of rejected speech (otherwise rejected speech has empty text). Speech
// that is none of the phrases is rejected, never turned into a phrase or part of one. A word
// missing from the dictionary is logged once by name and its phrases are left out. Returns NULL,
// and logs why, when the grammar is not such an array or holds no phrase that can be heard.
VoskRecognizer* vosk_recognizer_new_grm(VoskModel* model, float sample_rate, const char* grammar);
// As vosk_recognizer_new: speaker identification is not available, so `spk_model` is ignored
// (logged once) and results carry no speaker vector.
VoskRecognizer* vosk_recognizer_new_spk(VoskModel* model, float sample_rate,
                                        VoskSpkModel* spk_model);
void vosk_recognizer_free(VoskRecognizer* recognizer);

// Number of alternatives in each result: 0 (the default) gives {"text": "..."}; n > 0 gives
// {"alternatives": [{"confidence": c, "text": "..."}, ...]} with 1 to n distinct texts, best first.
void vosk_recognizer_set_max_alternatives(VoskRecognizer* recognizer, int max_alternatives);
// Non-zero adds word times to results without alternatives: "result": [{"word", "start", "end",
// "conf"}], times in seconds from the start of the stream.
void vosk_recognizer_set_words(VoskRecognizer* recognizer, int words);
// Does nothing (logged once): speaker identification is not available.
void vosk_recognizer_set_spk_model(VoskRecognizer* recognizer, VoskSpkModel* spk_model);

// Feeds `length` mono 16-bit samples at 16 kHz, in pieces of any length (the game sends 512).
// Returns 1 when an utterance has just completed (speech followed by trailing silence) and its
// result can be fetched, 0 while listening, -1 on a NULL recogniser or a negative length. A long
// silence alone completes nothing.
int vosk_recognizer_accept_waveform_s(VoskRecognizer* recognizer, const short* data, int length);
// The same for `length` bytes of little-endian 16-bit samples (an odd last byte is kept until
// the next call).
int vosk_recognizer_accept_waveform(VoskRecognizer* recognizer, const char* data, int length);
// The same for `length` float samples on the 16-bit scale (-32768 to 32767), not -1 to 1.
int vosk_recognizer_accept_waveform_f(VoskRecognizer* recognizer, const float* data, int length);

// The JSON text of the utterance that completed last, or of an empty utterance if none is
// waiting. The text is owned by the recogniser and valid until the next call on it.
const char* vosk_recognizer_result(VoskRecognizer* recognizer);
// {"partial": "..."}: the words heard so far in the utterance in progress (never a rejected
// guess). Valid as vosk_recognizer_result.
const char* vosk_recognizer_partial_result(VoskRecognizer* recognizer);
// Completes the utterance in progress without waiting for trailing silence and returns its
// result as vosk_recognizer_result does.
const char* vosk_recognizer_final_result(VoskRecognizer* recognizer);
// Drops the utterance in progress and any result not fetched yet.
void vosk_recognizer_reset(VoskRecognizer* recognizer);

// Diagnostics: below 0 only warnings and errors, 0 (the default) adds information, 1 adds how
// every completed utterance was judged, 2 also what the phone loop heard.
void vosk_set_log_level(int log_level);
// Do nothing (logged once): recognition runs on the CPU.
void vosk_gpu_init(void);
void vosk_gpu_thread_init(void);

// Speaker models are not available: vosk_spk_model_new logs once and returns NULL, and
// vosk_spk_model_free does nothing.
VoskSpkModel* vosk_spk_model_new(const char* model_path);
void vosk_spk_model_free(VoskSpkModel* model);

#ifdef __cplusplus
}
#endif
