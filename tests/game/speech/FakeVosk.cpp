// A stand-in recogniser library for the driver's tests: every frame it is fed completes an
// "utterance" whose result names the frame's number and its first sample, so a test can follow
// each frame from the microphone to OnTranscriptionResult. Built twice: whole, and without
// vosk_recognizer_set_max_alternatives (FAKE_VOSK_PARTIAL), as a library that lacks a function
// the game calls.

#include <sys/stat.h>
#include <cstdio>
#include <string>

extern "C" {

struct FakeModel {
    int unused;
};
struct FakeRecognizer {
    int frames = 0;
    std::string result;
};

__attribute__((visibility("default"))) FakeModel* vosk_model_new(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? new FakeModel{} : nullptr;
}
__attribute__((visibility("default"))) void vosk_model_free(FakeModel* model) { delete model; }
__attribute__((visibility("default"))) FakeRecognizer* vosk_recognizer_new(FakeModel*, float) {
    return new FakeRecognizer;
}
__attribute__((visibility("default"))) FakeRecognizer* vosk_recognizer_new_grm(FakeModel*, float,
                                                                               const char*) {
    return new FakeRecognizer;
}
#ifndef FAKE_VOSK_PARTIAL
__attribute__((visibility("default"))) void vosk_recognizer_set_max_alternatives(FakeRecognizer*,
                                                                                 int) {}
#endif
__attribute__((visibility("default"))) int vosk_recognizer_accept_waveform_s(FakeRecognizer* r,
                                                                             const short* data,
                                                                             int length) {
    ++r->frames;
    r->result = "{\"alternatives\": [{\"text\": \"frame " + std::to_string(r->frames) + " first " +
                std::to_string(length > 0 ? data[0] : 0) + "\"}]}";
    return 1;
}
__attribute__((visibility("default"))) const char* vosk_recognizer_result(FakeRecognizer* r) {
    return r->result.c_str();
}
__attribute__((visibility("default"))) void vosk_recognizer_free(FakeRecognizer* r) { delete r; }
}
