#!/usr/bin/env python3
"""Builds the recogniser's room set: the game's phrases and other speech as players' rooms and
microphones make them sound.

    tools/asr-devset/build-roomset.py OUT_DIR [--jobs N]

Voices are espeak-ng's Indonesian and Malay voices and variants, Festival's Czech, Russian,
Hindi, Telugu and US English voices and flite's English voices (built from recordings of real
speakers), each reading the Latin line respelt for its language (in its script for the Indic
voices). Every recording passes through a room (sox reverb: reverberance, damping, size and
pre-delay of its own), a microphone (band limits, a cheap capsule's resonance, automatic gain,
clipping) and noise at a level of its own; the rooms of room-conv.tsv convolve with an impulse
response instead. Speeds run from slow to quick.

Manifests for asr-eval (path, tab, expected heard form, tab, second at which speech ends):
  room-tune.tsv     tuning voices in tuning rooms: the thresholds are chosen on this one
  room-voices.tsv   held-out voices in tuning rooms
  room-rooms.tsv    tuning voices in held-out rooms
  room-both.tsv     held-out voices in held-out rooms
  room-all.tsv      the four
  room-conv-dev.tsv development voices (DEV_VOICES) in convolution rooms of their own
                    (CONV_TUNE_ROOMS): tuned on
  room-conv.tsv     tuning voices in rooms made another way (CONV_ROOMS): convolution with an
                    impulse response of our own, a diffuse tail decaying faster in the highs, not
                    sox reverb: held out, so that the figures do not rest on one room simulator
  room-dev.tsv      development voices (DEV_VOICES) in tuning rooms: tuned on beside room-tune
  room-dev-real.tsv two voices of real speakers (REAL_DEV_VOICES) in tuning rooms: the same
  slow-tune.tsv     tuning voices reading slowly (SLOW_SPEEDS), dry and in tuning rooms, the
                    phrases and other speech: tuned on, so that the thresholds see slow speech
                    to reject
  reject-tune.tsv   speech and sound to reject alone, harder than the other splits': the other
                    speech read by every voice that is not held out (tuning, development and
                    adaptation voices) at slow to quick speeds, dry and in every tuning room,
                    and non-speech (SOUNDS and REJECT_SOUNDS) in every tuning room at
                    REJECT_LEVELS: tuned on
  reject-dev.tsv    other speech alone, read by voices in no adaptation: every text by every
                    development voice (DEV_VOICES, REAL_DEV_VOICES, YOUNG_DEV_VOICES and
                    DEV_RANDOM_COUNT grown espeak variants of our own, OUT/espeak-dev), dry or in a
                    tuning room, at slow to quick speeds: tuned on, so that the thresholds see
                    other speech from voices the model does not know, as a player's is
  dev-dry.tsv       every phrase read dry by the same development voices, slow to quick: tuned
                    on, in place of the dry sets, which are held out
  reject-dev-young.tsv  other speech alone by YOUNG_REJECT_COUNT young voices of our own
                    (OUT/espeak-young-reject), in no adaptation, dry or in a tuning room in turn:
                    tuned on
  room-fresh.tsv    held out, from voices never used elsewhere: FRESH_COUNT young and as many
                    grown espeak variants of our own (OUT/espeak-fresh-young, OUT/espeak-fresh),
                    in no adaptation and no tuning, every phrase read dry and in every held-out
                    room, every text of other speech once by every voice, dry or in a held-out
                    room in turn, slow to quick
  room-reverb.tsv   tuned on: REVERB_COUNT young and as many grown espeak variants of our own
                    (OUT/espeak-reverb-young, OUT/espeak-reverb), in no adaptation, every phrase
                    read in each of two rooms more reverberant than any other tuning room
                    (REVERB_ROOMS), every text of other speech once by every voice, dry or in
                    one of them in turn: the tuning rooms' reverberation stops short of the
                    held-out rooms' heaviest, where most falsely accepted other speech is heard
  adapt/            tuning voices and the adaptation voices (ADAPT_VOICES) in tuning rooms and
                    dry, at other speeds and pitches, with
                    transcriptions (adapt.fileids, adapt.transcription) for adapting the acoustic
                    model; never measured on. With --random-voices N, N espeak variants of
                    our own (random-voices.py) join it, each reading every phrase once
The held-out voices and rooms are kept out of tuning and adaptation. The result is the same on
every run (sox -R keeps its noise repeatable).
"""

import argparse
import concurrent.futures
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (engine, voice) by split. The espeak voices of the dry sets' held-out manifests (heldout.tsv,
# voices.tsv) are in neither list, so the dry sets stay held out after adaptation.
TUNE_VOICES = [
    ("espeak", "id+m1"), ("espeak", "id+f2"), ("espeak", "id+m4"), ("espeak", "ms+f3"),
    ("espeak", "id+m3"), ("espeak", "id+f1"), ("espeak", "ms+m6"), ("espeak", "id+Annie"),
    ("espeak", "id+Michael"), ("espeak", "id+klatt3"),
    ("festival", "czech_dita"), ("festival", "czech_krb"), ("festival", "msu_ru_nsh_clunits"),
]
HELDOUT_VOICES = [
    ("espeak", "id+m6"), ("espeak", "ms+m4"), ("espeak", "id+Alicia"), ("espeak", "id+Andy"),
    ("espeak", "id+klatt5"), ("espeak", "id+grandma"),
    ("festival", "czech_machac"), ("festival", "czech_ph"),
]

# Voices the acoustic model is adapted on besides the tuning voices: espeak's other variants,
# none of them a held-out voice of this set or of the dry sets (build-devset.sh). They are in no
# manifest: the model learns rooms and microphones over many voices rather than a few.
ADAPT_VOICES = [("espeak", v) for v in (
    "id+adam", "id+belinda", "id+steph", "id+m8", "id+quincy", "id+linda", "id+robert",
    "id+edward", "ms+Gene", "ms+Lee", "id+anika", "id+Storm", "id+iven2", "id+Jacky", "id+zac",
    "id+klatt4", "id+norbert", "id+shelby", "id+travis", "id+victor", "id+aunty", "ms+john",
    "id+max", "id+paul")]

# Voices built from recordings of real speakers, unlike espeak's: Festival's Hindi and Telugu
# voices reading the line in their own scripts, its US English voices and flite's English voices
# reading it respelt for English. Adaptation only, each in every tuning room: the model hears the
# rooms through voices that are not one synthesiser's. (Festival's Marathi voice is its Hindi
# speaker again.)
REAL_VOICES = [
    ("festival", "hindi_NSK_diphone"), ("festival", "telugu_NSK_diphone"),
    ("festival", "kal_diphone"), ("festival", "cmu_us_slt_arctic_hts"),
    ("flite", "flite:awb"), ("flite", "flite:kal16"), ("flite", "flite:slt"),
]
# Two more such voices, of speakers in no list above, kept out of adaptation and read in the
# tuning rooms (room-dev-real.tsv): levers are chosen on them beside room-dev.
REAL_DEV_VOICES = [("festival", "ked_diphone"), ("flite", "flite:rms")]

# Development voices: in no adaptation and no held-out list, read in the tuning rooms
# (room-dev.tsv), so that the thresholds can be chosen on voices the model was not adapted on.
DEV_VOICES = [("espeak", v) for v in (
    "id+Alex", "id+Mike", "ms+Marco", "id+caleb", "id+pablo", "id+steph2")]

# Voices drawn at random by random-voices.py (rv001, ...; in a private copy of espeak's data,
# OUT/espeak-data) for the adaptation alone, and the seed that draws them.
RANDOM_SEED = 17
RANDOM_VOICES = []
# Young voices (random-voices.py --young: a child's formants and pitch; ry001, ... in
# OUT/espeak-young) for the adaptation alone, drawn from their own seed.
YOUNG_SEED = 23
YOUNG_VOICES = []
# How many times each young adaptation voice reads every phrase (--young-readings): the first
# dry or in a tuning room, each further one in another tuning room.
YOUNG_READINGS = 1
# Young development voices (yd001, ... in OUT/espeak-young-dev), in no adaptation, read in the
# tuning rooms (room-dev-young.tsv): voices whose formants lie far above a man's, like a child's,
# drawn from a seed of their own so that none is an adaptation voice.
YOUNG_DEV_SEED = 29
YOUNG_DEV_COUNT = 8
YOUNG_DEV_VOICES = []
# Grown development voices (rd001, ... in OUT/espeak-dev), in no adaptation, reading other speech
# alone (reject-dev.tsv), from a seed of their own.
DEV_RANDOM_SEED = 31
DEV_RANDOM_COUNT = 16
DEV_RANDOM_VOICES = []
# Young voices reading other speech alone (reject-dev-young.tsv; yr001, ... in
# OUT/espeak-young-reject), in no adaptation, from a seed of their own: a child's other speech is
# what a model that hears children well takes most easily.
YOUNG_REJECT_SEED = 53
YOUNG_REJECT_COUNT = 16
YOUNG_REJECT_VOICES = []
# Held-out voices of our own (room-fresh.tsv): young ones (fy001, ...) and grown ones (fg001, ...),
# each from a seed no other draw uses, so that a comparison made on them has met none of them.
FRESH_YOUNG_SEED = 37
FRESH_GROWN_SEED = 41
FRESH_COUNT = 8
FRESH_VOICES = []
# Voices of our own for room-reverb.tsv (hy001, ... and hg001, ...), each from a seed no other
# draw uses.
REVERB_YOUNG_SEED = 149
REVERB_GROWN_SEED = 151
REVERB_COUNT = 8
REVERB_VOICES = []
# The private espeak data folder of each prefix of our own variants.
ESPEAK_PATHS = {}

# name: (reverb, microphone, noise). reverb: sox reverb's reverberance, HF damping, room scale,
# stereo depth, pre-delay (ms) and wet gain, or "" for a dry room. microphone: sox effects.
# noise: (kind, amplitude) pairs mixed in, a kind being a sox synth noise or "hum" (mains hum).
AGC = "compand 0.02,0.3 -70,-70,-50,-30,-20,-12,0,-8 -3"
TUNE_ROOMS = {
    "bedroom-phone": ("40 60 35 100 4 0", f"highpass 120 lowpass 7000 equalizer 2800 1.2q 6 {AGC}",
                      [("pinknoise", 0.006)]),
    "hall-laptop": ("75 35 85 100 15 -2", "highpass 90 equalizer 1200 1q -4 equalizer 4000 2q 5 lowpass 7500",
                    [("brownnoise", 0.03)]),
    "bathroom-clipping": ("70 10 45 100 2 0", "highpass 200 equalizer 1800 1.5q 8 gain 5",
                          [("whitenoise", 0.002)]),
    "living-agc": ("55 50 65 100 8 -1", f"highpass 100 lowpass 7200 {AGC}", [("pinknoise", 0.02)]),
    "dry-telephone": ("", "sinc 300-3400 gain 4", [("whitenoise", 0.003)]),
    "kitchen-fan": ("50 40 55 100 6 -1", "highpass 150 lowpass 6500",
                    [("brownnoise", 0.05), ("hum", 0.01)]),
}
# Tuned on in room-reverb.tsv alone: a stairwell and a tiled hall, as reverberant as the
# held-out rooms' heaviest, and unlike them in every other setting.
REVERB_ROOMS = {
    "stairwell-phone": ("85 35 90 100 20 -1", f"highpass 180 lowpass 6500 equalizer 2500 1q 5 {AGC}",
                        [("pinknoise", 0.005)]),
    "tiled-hall": ("90 15 100 100 30 0", "highpass 80 equalizer 900 1q -3",
                   [("brownnoise", 0.02)]),
}
HELDOUT_ROOMS = {
    "moderate-laptop": ("62 45 60 100 10 0", "highpass 100 equalizer 3500 1.5q 5 lowpass 7000",
                        [("pinknoise", 0.01)]),
    "heavy-reverb": ("88 25 95 100 25 0", "highpass 100", [("pinknoise", 0.004)]),
    "phone-agc-noise": ("35 70 30 100 3 -2",
                        f"highpass 250 lowpass 5000 equalizer 2200 1q 9 {AGC} gain 2",
                        [("whitenoise", 0.01)]),
    "big-room-clipping": ("80 55 100 100 35 -3", "equalizer 1500 1q 6 gain 4",
                          [("brownnoise", 0.04)]),
}

# Held out as room-conv.tsv: rooms by convolution with an impulse response of our own
# (impulse_response), the reverb field "ir T60-LOW T60-HIGH TAIL PRE-DELAY SEED": the tail's
# decay below and above 1.5 kHz (s), its energy against the direct sound's, the ms before it
# starts, and the seed of its noise. A reader some way from the microphone: the tail outweighs
# the direct sound, as it does for a phone on a table across a room.
CONV_ROOMS = {
    "office-ir": ("ir 0.35 0.25 2.5 2 3", "highpass 120 lowpass 7000 equalizer 2500 1q 4",
                  [("pinknoise", 0.004)]),
    "lounge-ir": ("ir 0.5 0.3 3.5 3 1", "highpass 100 lowpass 7200 equalizer 1200 1q -3",
                  [("brownnoise", 0.02)]),
    "church-ir": ("ir 1.1 0.6 6 12 2", "highpass 90", [("pinknoise", 0.003)]),
}

# Tuned on in room-conv-dev.tsv: convolution rooms of other seeds and settings than those.
CONV_TUNE_ROOMS = {
    "den-ir": ("ir 0.45 0.3 2 3 11", "highpass 120 lowpass 7000 equalizer 2800 1.2q 6",
               [("pinknoise", 0.006)]),
    "stairs-ir": ("ir 0.9 0.5 4.5 8 12", "highpass 150 lowpass 6500", [("brownnoise", 0.02)]),
    "classroom-ir": ("ir 0.7 0.4 3 5 13",
                     "highpass 90 equalizer 1200 1q -4 equalizer 4000 2q 5 lowpass 7500",
                     [("pinknoise", 0.01)]),
    "kitchen-ir": ("ir 0.6 0.35 2.5 4 14", "highpass 150 lowpass 6500",
                   [("brownnoise", 0.05), ("hum", 0.01)]),
}

# Reading speeds: espeak words a minute, and Festival's duration stretch for the same step.
SPEEDS = [(115, 1.35), (140, 1.15), (165, 1.0), (190, 0.88), (210, 0.8)]
PITCHES = [35, 50, 65]
ADAPT_SPEEDS = [(125, 1.25), (155, 1.05), (180, 0.93), (200, 0.85)]
# Slow reading for slow-tune.tsv: other speeds than the dry sets' slow.tsv (105 and 120).
SLOW_SPEEDS = [(95, 1.65), (112, 1.45), (130, 1.25)]

SOUNDS = {
    "hiss": "synth 3 whitenoise vol 0.02",
    "rumble": "synth 3 brownnoise vol 0.1",
    "hum": "synth 3 sine 100 vol 0.05",
    "beep": "synth 0.5 sine 880 vol 0.3 pad 0.8 1.5",
    "knock": "synth 0.04 brownnoise vol 0.8 pad 0.6 0.3 repeat 3 pad 0 1.2",
    "cough": "synth 0.25 pinknoise vol 0.7 fade q 0.02 0.25 0.15 pad 0.7 1.3",
    "breath": "synth 0.8 pinknoise vol 0.15 highpass 1000 fade h 0.3 0.8 0.4 pad 0.6 1.2",
    "clap": "synth 0.02 whitenoise vol 0.9 pad 0.5 0.5 repeat 5 pad 0 1.2",
    "tones": "synth 1.2 sine 300-900 vol 0.3 pad 0.6 1.2",
}

# More sounds to reject (reject-tune.tsv): sweeps and steady tones at several pitches, a chord,
# a ringing pattern, a whistle, a buzz at a voice's pitch.
REJECT_SOUNDS = {
    "sweep-up": "synth 1.5 sine 200-2000 vol 0.3 pad 0.6 1.2",
    "sweep-down": "synth 1.5 sine 1800-250 vol 0.3 pad 0.6 1.2",
    "sweep-low": "synth 2 sine 100-400 vol 0.3 pad 0.6 1.2",
    "sweep-slow": "synth 3 sine 500-1200 vol 0.3 pad 0.6 1.2",
    "tone-220": "synth 1.5 sine 220 vol 0.3 pad 0.6 1.2",
    "tone-440": "synth 1.5 sine 440 vol 0.3 pad 0.6 1.2",
    "tone-1000": "synth 1.5 sine 1000 vol 0.3 pad 0.6 1.2",
    "tone-2500": "synth 1.5 sine 2500 vol 0.3 pad 0.6 1.2",
    "buzzer": "synth 1 square 330 vol 0.15 pad 0.6 1.2",
    "chord": "synth 2 sine 261.6 synth 2 sine mix 329.6 synth 2 sine mix 392 vol 0.2 pad 0.6 1.2",
    "ringing": "synth 0.4 sine 1200 synth 0.4 sine amod 20 vol 0.4 pad 0 0.3 repeat 2 pad 0.6 1.2",
    "whistle": "synth 1.5 sine 1800-2400 synth 1.5 sine fmod 6 vol 0.3 pad 0.6 1.2",
    "buzz": "synth 2 sawtooth 110-170 vol 0.2 lowpass 2500 pad 0.6 1.2",
}
# Levels (dB) at which each sound of reject-tune.tsv is heard: far, as made, near.
REJECT_LEVELS = [-12, 0, 6]

CZECH = [("sy", "š"), ("sh", "š"), ("ny", "ň"), ("kh", "ch"), ("dz", "z"), ("c", "č"), ("j", "dž"), ("y", "j"),
         ("w", "v"), ("q", "k")]
RUSSIAN = [("sy", "ш"), ("sh", "ш"), ("kh", "х"), ("ng", "нг"), ("ny", "нь"), ("dz", "з"),
           ("ya", "я"), ("yu", "ю"), ("j", "дж"), ("c", "ч"), ("a", "а"), ("b", "б"), ("d", "д"),
           ("e", "е"), ("f", "ф"), ("g", "г"), ("h", "х"), ("i", "и"), ("k", "к"), ("l", "л"),
           ("m", "м"), ("n", "н"), ("o", "о"), ("p", "п"), ("q", "к"), ("r", "р"), ("s", "с"),
           ("t", "т"), ("u", "у"), ("v", "в"), ("w", "в"), ("y", "й"), ("z", "з"), ("x", "кс")]


# Indonesian letters as syllables of an Indic script (Devanagari for Hindi and Marathi, Telugu):
# consonant letters, vowel letters after a consonant (the inherent "a" is none), vowels standing
# alone, and the sign that strips a consonant of its vowel.
INDIC = {
    "devanagari": {
        "cons": {"kh": "ख़", "ng": "ङ", "ny": "ञ", "sy": "श", "sh": "श", "dz": "ज़", "b": "ब",
                 "c": "च", "d": "द", "f": "फ़", "g": "ग", "h": "ह", "j": "ज", "k": "क", "l": "ल",
                 "m": "म", "n": "न", "p": "प", "q": "क़", "r": "र", "s": "स", "t": "त", "v": "व",
                 "w": "व", "y": "य", "z": "ज़", "x": "क्स"},
        "signs": {"a": "", "i": "ि", "u": "ु", "e": "े", "o": "ो"},
        "vowels": {"a": "अ", "i": "इ", "u": "उ", "e": "ए", "o": "ओ"},
        "virama": "्",
        "final_virama": False,  # a Hindi or Marathi reader drops a word's last "a" by himself
        "stop": "।",
    },
    "telugu": {
        "cons": {"kh": "ఖ", "ng": "ఙ", "ny": "ఞ", "sy": "శ", "sh": "శ", "dz": "జ", "b": "బ",
                 "c": "చ", "d": "ద", "f": "ఫ", "g": "గ", "h": "హ", "j": "జ", "k": "క", "l": "ల",
                 "m": "మ", "n": "న", "p": "ప", "q": "క", "r": "ర", "s": "స", "t": "త", "v": "వ",
                 "w": "వ", "y": "య", "z": "జ", "x": "క్స"},
        "signs": {"a": "", "i": "ి", "u": "ు", "e": "ె", "o": "ొ"},
        "vowels": {"a": "అ", "i": "ఇ", "u": "ఉ", "e": "ఎ", "o": "ఒ"},
        "virama": "్",
        "final_virama": True,
        "stop": ".",
    },
}
INDIC_VOICES = {"hindi_NSK_diphone": "devanagari", "marathi_NSK_diphone": "devanagari",
                "telugu_NSK_diphone": "telugu"}

# Indonesian letters as an English reader would spell them to say the same: one syllable a word
# ("bis mil la hir"), its vowel spelt as English spells the Indonesian one.
ENGLISH_VOWELS = {"a": "ah", "i": "ee", "u": "oo", "e": "eh", "o": "oh"}
ENGLISH_CONS = {"kh": "kh", "ng": "ng", "ny": "ny", "sy": "sh", "sh": "sh", "dz": "z", "c": "ch",
                "j": "j", "q": "k", "x": "x", "w": "w", "y": "y"}
ENGLISH_VOICES = ("kal_diphone", "ked_diphone", "cmu_us_slt_arctic_hts")


def letters(word):
    """The word as consonant and vowel units ("sy", "a", "i", ...)."""
    units, i = [], 0
    while i < len(word):
        two = word[i:i + 2]
        if two in ("kh", "ng", "ny", "sy", "sh", "dz"):
            units.append(two)
            i += 2
        else:
            units.append(word[i])
            i += 1
    return units


def to_indic(text, script):
    table = INDIC[script]
    words = []
    for word in text.lower().split():
        out, after_consonant = [], False
        for u in letters(re.sub(r"[^a-z]", "", word)):
            if u in "aiueo":
                out.append(table["signs"][u] if after_consonant else table["vowels"][u])
                after_consonant = False
            else:
                if after_consonant:
                    out.append(table["virama"])
                out.append(table["cons"].get(u, ""))
                after_consonant = True
        if after_consonant and table["final_virama"]:
            out.append(table["virama"])
        words.append("".join(out))
    # The full stop ends the line where it ends: without it these voices trail a breath of noise.
    return " ".join(words) + table["stop"]


def to_english(text):
    syllables = []
    for word in text.lower().split():
        units = letters(re.sub(r"[^a-z]", "", word))
        # A consonant between two vowels opens the next syllable; of two or more, the last does.
        # Two vowels in a row are two syllables ("a u dzu").
        current, voiced = "", False
        for n, u in enumerate(units):
            if u in "aiueo":
                if voiced:
                    syllables.append(current)
                    current = ""
                current += ENGLISH_VOWELS[u]
                voiced = True
                continue
            if voiced and n + 1 < len(units) and units[n + 1] in "aiueo":
                syllables.append(current)
                current, voiced = "", False
            current += ENGLISH_CONS.get(u, u)
        if current:
            syllables.append(current)
    return " ".join(syllables)


def respell(text, voice):
    """The Latin line as a reader of the voice's language would write it to say it the same."""
    text = text.replace("-", " ").replace("'", "")
    if voice in INDIC_VOICES:
        return to_indic(text, INDIC_VOICES[voice])
    if voice in ENGLISH_VOICES or voice.startswith("flite:"):
        return to_english(text)
    if not voice.startswith(("czech", "msu_ru")):
        return text
    rules = CZECH if voice.startswith("czech") else RUSSIAN
    out = []
    lower = text.lower()
    i = 0
    while i < len(lower):
        for a, b in rules:
            if lower.startswith(a, i):
                out.append(b)
                i += len(a)
                break
        else:
            out.append(lower[i])
            i += 1
    return "".join(out)


def run(args, stdin=None):
    subprocess.run(args, input=stdin, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def synthesise(engine, voice, speed, pitch, text, raw):
    wpm, stretch = speed
    if engine == "espeak":
        prefix = voice.split("+")[-1][:2]
        path = ["--path", ESPEAK_PATHS[prefix]] if prefix in ESPEAK_PATHS else []
        run(["espeak-ng"] + path + ["-v", voice, "-s", str(wpm), "-p", str(pitch), "-w", raw, "--", text])
    elif engine == "flite":
        run(["flite", "-voice", voice.split(":")[1], "--setf", f"duration_stretch={stretch}",
             "-t", text, "-o", raw])
    else:
        data = text.encode("iso-8859-2" if voice.startswith("czech") else "utf-8")
        run(["text2wave", "-eval", f"(voice_{voice})",
             "-eval", f"(Parameter.set 'Duration_Stretch {stretch})", "-o", raw], stdin=data)


def impulse_response(room_ir, rate=16000):
    """The impulse response of an "ir ..." room (CONV_ROOMS): the direct sound, eight early
    reflections within 30 ms, then Gaussian noise decaying 60 dB in T60-LOW below 1.5 kHz and in
    T60-HIGH above, TAIL times the direct sound's energy; scaled to unit energy."""
    t60_low, t60_high, tail_energy, pre_delay_ms, seed = (float(x) for x in room_ir.split()[1:])
    rng = random.Random(int(seed))
    length = int(max(t60_low, t60_high) * rate)
    start = int(pre_delay_ms * rate / 1000) + 1
    pole = math.exp(-2 * math.pi * 1500 / rate)
    decay_low = math.exp(-3 * math.log(10) / (t60_low * rate))
    decay_high = math.exp(-3 * math.log(10) / (t60_high * rate))
    tail = [0.0] * length
    low = 0.0
    gain_low = gain_high = 1.0
    for i in range(length):
        noise = rng.gauss(0.0, 1.0)
        low = pole * low + (1 - pole) * noise  # one pole: below and above 1.5 kHz
        if i >= start:
            tail[i] = low * gain_low + (noise - low) * gain_high
        gain_low *= decay_low
        gain_high *= decay_high
    energy = sum(v * v for v in tail)
    scale = math.sqrt(tail_energy / energy) if energy > 0 else 0.0
    response = [v * scale for v in tail]
    response[0] = 1.0
    for _ in range(8):
        at = int(rng.uniform(0.002, 0.03) * rate)
        response[at] += rng.uniform(-0.5, 0.5) * math.exp(-at / (0.02 * rate))
    norm = math.sqrt(sum(v * v for v in response))
    return [v / norm for v in response]


def condition(tmp, padded, room, out):
    """Passes `padded` through a room: reverb, microphone, then noise."""
    reverb, mic, noises = room
    total = float(subprocess.check_output(["soxi", "-D", padded]).decode())
    if reverb.startswith("ir "):
        # sox's fir takes its filter for a linear-phase one and advances the output by half its
        # length: the response goes after as many zeros, less one, to keep the speech in place.
        response = impulse_response(reverb)
        coefficients = os.path.join(tmp, "ir.txt")
        with open(coefficients, "w", encoding="utf-8") as f:
            f.write("0\n" * (len(response) - 1) + "\n".join(f"{v:.8g}" for v in response) + "\n")
        effects = ["fir", coefficients] + mic.split()
    else:
        effects = (["reverb"] + reverb.split() if reverb else []) + mic.split()
    shaped = os.path.join(tmp, "shaped.wav")
    # A microphone with gain in its chain clips on purpose; the others are kept from clipping.
    guard = [] if "gain" in mic.split() else ["-G"]
    run(["sox", "-R"] + guard + [padded, "-b", "16", shaped] + effects)
    inputs = [shaped]
    for n, (kind, amplitude) in enumerate(noises):
        noise = os.path.join(tmp, f"noise{n}.wav")
        source = ["sine", "100"] if kind == "hum" else [kind]  # mains hum, rectified
        run(["sox", "-R", "-n", "-r", "16000", "-c", "1", "-b", "16", noise, "synth",
             f"{total}"] + source + ["vol", str(amplitude)])
        inputs.append(noise)
    if len(inputs) == 1:
        shutil.copy(shaped, out)
    else:
        run(["sox", "-R", "-m", "-v", "1"] + sum((["-v", "1", f] for f in inputs[1:]), [inputs[0]])
            + ["-b", "16", out])


def render(job):
    """Makes one recording; returns its manifest line."""
    out_dir, name, engine, voice, speed, pitch, room, expected, text = job
    wav = os.path.join(out_dir, name + ".wav")
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        speech = os.path.join(tmp, "speech.wav")
        padded = os.path.join(tmp, "padded.wav")
        if engine == "sound":
            run(["sox", "-R", "-n", "-r", "16000", "-c", "1", "-b", "16", padded] + text.split())
            length = None
        else:
            synthesise(engine, voice, speed, pitch, respell(text, voice), raw)
            # The Indic voices breathe a faint noise before and after the line: cut it too.
            floor = "1%" if voice in INDIC_VOICES else "0.2%"
            run(["sox", "-R", raw, "-r", "16000", "-c", "1", "-b", "16", speech,
                 "silence", "1", "0.02", floor, "reverse", "silence", "1", "0.02", floor,
                 "reverse", "gain", "-n", "-3"])
            length = float(subprocess.check_output(["soxi", "-D", speech]).decode())
            run(["sox", "-R", speech, padded, "pad", "0.6", "1.2"])
        if room is None:
            shutil.copy(padded, wav)
        else:
            condition(tmp, padded, room, wav)
    end = "" if length is None else f"{0.6 + length:.3f}"
    return f"{os.path.basename(out_dir)}/{name}.wav\t{expected}\t{end}"


def read_phrases():
    phrases = []
    with open(os.path.join(HERE, "phrases.tsv"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                heard, latin, _arabic = line.split("\t")
                phrases.append((heard, latin))
    return phrases


def read_others():
    others = []
    with open(os.path.join(HERE, "others.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#") and not line.startswith("voice:"):
                others.append(line)
    return others


def slug(voice):
    return re.sub(r"[^A-Za-z0-9]+", "-", voice)


def read_in_turn(wav_dir, voices, rooms, texts, speeds, prefix):
    """Every text ((heard, read) pairs; heard "" for speech to reject) read once by every voice
    ((engine, voice) pairs), dry or in one of `rooms` in turn, at `speeds` in turn; recordings
    named PREFIX<text number>-..."""
    conditions = [None] + list(rooms)
    lines = []
    for t, (heard, text) in enumerate(texts):
        for v, (engine, voice) in enumerate(voices):
            room = conditions[(t + v) % len(conditions)]
            speed = speeds[(t + 2 * v) % len(speeds)]
            pitch = PITCHES[(t + v) % len(PITCHES)]
            name = f"{prefix}{t + 1}-{slug(voice)}-{speed[0]}-{room or 'dry'}"
            lines.append((wav_dir, name, engine, voice, speed, pitch,
                          rooms[room] if room else None, heard, text))
    return lines


def other_speech(wav_dir, voices, rooms, others, speeds):
    """Every text of other speech read once by every voice, dry or in one of `rooms` in turn,
    slow to quick: recordings to reject alone."""
    return read_in_turn(wav_dir, voices, rooms, [("", text) for text in others], speeds, "o")


def read_everywhere(wav_dir, voices, rooms, dry, phrases, others, speeds):
    """Every phrase read by every espeak voice in every one of `rooms` (and first dry, with
    `dry`), slow to quick, then every text of other speech once by each, dry or in one of the
    rooms in turn."""
    lines = []
    conditions = ([None] if dry else []) + list(rooms)
    for p, (heard, latin) in enumerate(phrases):
        for v, voice in enumerate(voices):
            for c, room in enumerate(conditions):
                speed = SPEEDS[(p + v + c) % len(SPEEDS)]
                pitch = PITCHES[(p + 2 * v + c) % len(PITCHES)]
                name = f"p{p + 1}-{slug(voice)}-{speed[0]}-{room or 'dry'}"
                lines.append((wav_dir, name, "espeak", voice, speed, pitch,
                              rooms[room] if room else None, heard, latin))
    return lines + other_speech(wav_dir, [("espeak", v) for v in voices], rooms, others, speeds)


def plan(out):
    phrases = read_phrases()
    others = read_others()
    splits = {
        "room-tune": (TUNE_VOICES, TUNE_ROOMS),
        "room-voices": (HELDOUT_VOICES, TUNE_ROOMS),
        "room-rooms": (TUNE_VOICES, HELDOUT_ROOMS),
        "room-both": (HELDOUT_VOICES, HELDOUT_ROOMS),
        "room-conv": (TUNE_VOICES, CONV_ROOMS),
        "room-conv-dev": (DEV_VOICES, CONV_TUNE_ROOMS),
        "room-dev": (DEV_VOICES, TUNE_ROOMS),
        "room-dev-real": (REAL_DEV_VOICES, TUNE_ROOMS),
        "room-dev-young": ([("espeak", v) for v in YOUNG_DEV_VOICES], TUNE_ROOMS),
    }
    jobs = {}
    for split, (voices, rooms) in splits.items():
        if not voices:  # the young development voices are drawn only for their split
            continue
        wav_dir = os.path.join(out, split)
        lines = jobs.setdefault(split, [])
        room_names = list(rooms)
        n = 0
        for p, (heard, latin) in enumerate(phrases):
            for v, (engine, voice) in enumerate(voices):
                for r, room in enumerate(room_names):
                    n += 1
                    speed = SPEEDS[(p + v + r) % len(SPEEDS)]
                    pitch = PITCHES[(p + 2 * v + r) % len(PITCHES)]
                    name = f"p{p + 1}-{slug(voice)}-{speed[0]}-{room}"
                    lines.append((wav_dir, name, engine, voice, speed, pitch, rooms[room], heard, latin))
        # Other speech: every text by two voices, each in a room and at a speed of its own.
        for o, text in enumerate(others):
            for k in range(2):
                v = (2 * o + k) % len(voices)
                engine, voice = voices[v]
                room = room_names[(o + 3 * k) % len(room_names)]
                speed = SPEEDS[(o + k) % len(SPEEDS)]
                pitch = PITCHES[(o + k) % len(PITCHES)]
                name = f"o{o + 1}-{slug(voice)}-{speed[0]}-{room}"
                lines.append((wav_dir, name, engine, voice, speed, pitch, rooms[room], "", text))
        for s, effect in SOUNDS.items():
            for room in room_names:
                lines.append((wav_dir, f"{s}-{room}", "sound", "", None, 0, rooms[room], "", effect))
    # Slow reading by the tuning voices, dry and in the tuning rooms: every phrase by every voice
    # once, every text of other speech by three voices.
    wav_dir = os.path.join(out, "slow-tune")
    lines = jobs.setdefault("slow-tune", [])
    conditions = [None] + list(TUNE_ROOMS)
    lines += read_in_turn(wav_dir, TUNE_VOICES, TUNE_ROOMS, phrases, SLOW_SPEEDS, "p")
    for o, text in enumerate(others):
        for k in range(3):
            engine, voice = TUNE_VOICES[(3 * o + k) % len(TUNE_VOICES)]
            room = conditions[(o + 2 * k) % len(conditions)]
            speed = SLOW_SPEEDS[(o + k) % len(SLOW_SPEEDS)]
            pitch = PITCHES[(o + 2 * k) % len(PITCHES)]
            name = f"o{o + 1}-{slug(voice)}-{speed[0]}-{room or 'dry'}"
            lines.append((wav_dir, name, engine, voice, speed, pitch,
                          TUNE_ROOMS[room] if room else None, "", text))
    # Speech and sound to reject alone: every text of other speech by two voices in each tuning
    # room and by one dry, the voices dealt out in turn over every voice that is not held out,
    # at slow to quick speeds; every sound in every tuning room at each level.
    wav_dir = os.path.join(out, "reject-tune")
    lines = jobs.setdefault("reject-tune", [])
    voices = TUNE_VOICES + DEV_VOICES + REAL_DEV_VOICES + ADAPT_VOICES + REAL_VOICES
    speeds = SLOW_SPEEDS + SPEEDS
    readings = [(None, 0)] + [(room, k) for room in TUNE_ROOMS for k in range(2)]
    n = 0
    for o, text in enumerate(others):
        for c, (room, k) in enumerate(readings):
            engine, voice = voices[n % len(voices)]
            n += 1
            speed = speeds[(o + c + 3 * k) % len(speeds)]
            pitch = PITCHES[(o + 2 * c + k) % len(PITCHES)]
            name = f"o{o + 1}-{slug(voice)}-{speed[0]}-{room or 'dry'}"
            lines.append((wav_dir, name, engine, voice, speed, pitch,
                          TUNE_ROOMS[room] if room else None, "", text))
    for s, effect in {**SOUNDS, **REJECT_SOUNDS}.items():
        for room in TUNE_ROOMS:
            for level in REJECT_LEVELS:
                lines.append((wav_dir, f"{s}-{room}-{'m' if level < 0 else 'p'}{abs(level)}",
                              "sound", "", None, 0, TUNE_ROOMS[room], "", f"{effect} gain {level}"))
    # Other speech alone from voices in no adaptation: every text by every development voice,
    # dry or in a tuning room in turn.
    dev_voices = DEV_VOICES + REAL_DEV_VOICES + [("espeak", v) for v in YOUNG_DEV_VOICES + DEV_RANDOM_VOICES]
    if YOUNG_DEV_VOICES and DEV_RANDOM_VOICES:
        jobs["reject-dev"] = other_speech(os.path.join(out, "reject-dev"), dev_voices, TUNE_ROOMS,
                                          others, speeds)
    # The phrases read dry by the same development voices, slow to quick: what the dry sets
    # measure, from voices that are in neither the adaptation nor the dry sets.
    if YOUNG_DEV_VOICES and DEV_RANDOM_VOICES:
        wav_dir = os.path.join(out, "dev-dry")
        lines = jobs.setdefault("dev-dry", [])
        for p, (heard, latin) in enumerate(phrases):
            for v, (engine, voice) in enumerate(dev_voices):
                speed = speeds[(p + 3 * v) % len(speeds)]
                pitch = PITCHES[(p + v) % len(PITCHES)]
                name = f"p{p + 1}-{slug(voice)}-{speed[0]}-dry"
                lines.append((wav_dir, name, engine, voice, speed, pitch, None, heard, latin))
    if YOUNG_REJECT_VOICES:
        jobs["reject-dev-young"] = other_speech(
            os.path.join(out, "reject-dev-young"), [("espeak", v) for v in YOUNG_REJECT_VOICES],
            TUNE_ROOMS, others, speeds)
    # Voices that nothing was chosen on, dry and in the held-out rooms.
    if FRESH_VOICES:
        jobs["room-fresh"] = read_everywhere(os.path.join(out, "room-fresh"), FRESH_VOICES,
                                             HELDOUT_ROOMS, True, phrases, others, speeds)
    # Phrases and other speech in the reverberant tuning rooms.
    if REVERB_VOICES:
        jobs["room-reverb"] = read_everywhere(os.path.join(out, "room-reverb"), REVERB_VOICES,
                                              REVERB_ROOMS, False, phrases, others, speeds)
    adapt_dir = os.path.join(out, "adapt")
    adapt = jobs.setdefault("adapt", [])
    conditions = [None] + list(TUNE_ROOMS)
    for p, (heard, latin) in enumerate(phrases):
        for v, (engine, voice) in enumerate(TUNE_VOICES + ADAPT_VOICES + REAL_VOICES):
            for c, room in enumerate(conditions):
                # The espeak adaptation voices are many and alike: each reads a phrase dry and in
                # one room, so that they do not outweigh the voices of real speakers.
                extra = (engine, voice) in ADAPT_VOICES
                if extra and c not in (0, 1 + (p + v) % len(TUNE_ROOMS)):
                    continue
                speed = ADAPT_SPEEDS[(p + v + c) % len(ADAPT_SPEEDS)]
                pitch = PITCHES[(p + v + 2 * c) % len(PITCHES)] + 5
                name = f"p{p + 1}-{slug(voice)}-{speed[0]}-{room or 'dry'}"
                adapt.append((adapt_dir, name, engine, voice, speed, pitch,
                              TUNE_ROOMS[room] if room else None, heard, latin))
                if engine == "festival" and (engine, voice) in TUNE_VOICES:
                    # Festival's tuning voices, built from recordings of real speakers, are few:
                    # each reads every phrase twice, the second time at another speed.
                    again = ADAPT_SPEEDS[(p + v + c + 2) % len(ADAPT_SPEEDS)]
                    adapt.append((adapt_dir, f"p{p + 1}-{slug(voice)}-{again[0]}-{room or 'dry'}-b",
                                  engine, voice, again, pitch, TUNE_ROOMS[room] if room else None,
                                  heard, latin))
    # Random voices last, so that the first recordings of adapt.fileids stay what they were: each
    # reads every phrase once, dry or in a tuning room, so that many voices weigh as much as a
    # few espeak voices and do not outweigh the voices of real speakers.
    for v, voice in enumerate(RANDOM_VOICES + YOUNG_VOICES):
        for p, (heard, latin) in enumerate(phrases):
            room = conditions[(p + v) % len(conditions)]
            speed = ADAPT_SPEEDS[(p + 2 * v) % len(ADAPT_SPEEDS)]
            pitch = PITCHES[(p + v) % len(PITCHES)] + 5
            name = f"p{p + 1}-{slug(voice)}-{speed[0]}-{room or 'dry'}"
            adapt.append((adapt_dir, name, "espeak", voice, speed, pitch,
                          TUNE_ROOMS[room] if room else None, heard, latin))
    # The young voices' further readings come last of all, for the same reason.
    rooms = list(TUNE_ROOMS)
    for extra in range(1, YOUNG_READINGS):
        for y, voice in enumerate(YOUNG_VOICES):
            v = len(RANDOM_VOICES) + y
            for p, (heard, latin) in enumerate(phrases):
                first = (p + v) % len(conditions)  # 0: the first reading was dry
                room = rooms[(first + extra - 1) % len(rooms)]
                speed = ADAPT_SPEEDS[(p + 2 * v + extra) % len(ADAPT_SPEEDS)]
                pitch = PITCHES[(p + v + extra) % len(PITCHES)] + 5
                name = f"p{p + 1}-{slug(voice)}-{speed[0]}-{room}-r{extra + 1}"
                adapt.append((adapt_dir, name, "espeak", voice, speed, pitch, TUNE_ROOMS[room],
                              heard, latin))
    return jobs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 4))
    parser.add_argument("--only", choices=["adapt", "adapt-random", "room-dev", "room-dev-real", "room-dev-young",
                                               "slow-tune", "reject-tune", "reject-dev", "dev-dry",
                                               "room-fresh", "reject-dev-young", "room-reverb", "room-conv",
                                               "room-conv-dev"],
                        help="make this part alone (adapt-random: the random and young voices' "
                        "recordings of adapt/, listed in adapt/adapt-random.fileids and .transcription)")
    parser.add_argument("--random-voices", type=int, default=0, metavar="N",
                        help="N espeak variants of our own in the adaptation set")
    parser.add_argument("--young-voices", type=int, default=0, metavar="N",
                        help="N young espeak variants of our own (a child's formants) in the adaptation set")
    parser.add_argument("--fresh-seeds", metavar="YOUNG,GROWN",
                        help="draw room-fresh's voices from these seeds instead (a fresh split of "
                        "its own, for another decision; into another OUT)")
    parser.add_argument("--reject-seed", type=int, metavar="SEED",
                        help="draw reject-dev-young's voices from this seed instead (more other "
                        "speech to tune on, from voices of its own; into another OUT)")
    parser.add_argument("--young-readings", type=int, default=1, metavar="N",
                        help="each young voice reads every phrase N times, the further times in "
                        "other tuning rooms")
    args = parser.parse_args()
    global YOUNG_READINGS
    YOUNG_READINGS = max(1, args.young_readings)
    for tool in ("espeak-ng", "sox", "soxi", "text2wave", "flite"):
        if shutil.which(tool) is None:
            sys.exit(f"build-roomset: {tool} is missing (tools/setup.sh)")
    out = os.path.abspath(args.out)
    def draw_voices(into, folder, prefix, count, seed, young):
        ESPEAK_PATHS[prefix] = os.path.join(out, folder)
        names = subprocess.check_output(
            [sys.executable, os.path.join(HERE, "random-voices.py"), ESPEAK_PATHS[prefix], "--count",
             str(count), "--seed", str(seed), "--prefix", prefix] + (["--young"] if young else [])).decode()
        into.extend(f"id+{n}" for n in names.split())

    if args.random_voices:
        draw_voices(RANDOM_VOICES, "espeak-data", "rv", args.random_voices, RANDOM_SEED, False)
    if args.young_voices:
        draw_voices(YOUNG_VOICES, "espeak-young", "ry", args.young_voices, YOUNG_SEED, True)
    if args.only in (None, "room-dev-young", "reject-dev", "dev-dry"):
        draw_voices(YOUNG_DEV_VOICES, "espeak-young-dev", "yd", YOUNG_DEV_COUNT, YOUNG_DEV_SEED, True)
    if args.only in (None, "reject-dev", "dev-dry"):
        draw_voices(DEV_RANDOM_VOICES, "espeak-dev", "rd", DEV_RANDOM_COUNT, DEV_RANDOM_SEED, False)
    if args.only in (None, "reject-dev-young"):
        draw_voices(YOUNG_REJECT_VOICES, "espeak-young-reject", "yr", YOUNG_REJECT_COUNT,
                    args.reject_seed if args.reject_seed is not None else YOUNG_REJECT_SEED, True)
    if args.only in (None, "room-fresh"):
        young_seed, grown_seed = FRESH_YOUNG_SEED, FRESH_GROWN_SEED
        if args.fresh_seeds:
            young_seed, grown_seed = (int(x) for x in args.fresh_seeds.split(","))
        draw_voices(FRESH_VOICES, "espeak-fresh-young", "fy", FRESH_COUNT, young_seed, True)
        draw_voices(FRESH_VOICES, "espeak-fresh", "fg", FRESH_COUNT, grown_seed, False)
    if args.only in (None, "room-reverb"):
        draw_voices(REVERB_VOICES, "espeak-reverb-young", "hy", REVERB_COUNT, REVERB_YOUNG_SEED,
                    True)
        draw_voices(REVERB_VOICES, "espeak-reverb", "hg", REVERB_COUNT, REVERB_GROWN_SEED, False)
    jobs = plan(out)
    listed = "adapt"
    if args.only == "adapt-random":
        if not RANDOM_VOICES + YOUNG_VOICES:
            sys.exit("build-roomset: --only adapt-random needs --random-voices N or --young-voices N")
        random_slugs = tuple(f"-{slug(v)}-" for v in RANDOM_VOICES + YOUNG_VOICES)
        jobs = {"adapt": [j for j in jobs["adapt"] if any(s in j[1] for s in random_slugs)]}
        listed = "adapt-random"
    elif args.only:
        jobs = {args.only: jobs[args.only]}
    for split in jobs:
        os.makedirs(os.path.join(out, split), exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = {split: list(pool.map(render, lines)) for split, lines in jobs.items()}
    for split, lines in results.items():
        if split == "adapt":
            continue
        with open(os.path.join(out, split + ".tsv"), "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in lines))
    if "room-tune" in results:
        with open(os.path.join(out, "room-all.tsv"), "w", encoding="utf-8") as f:
            for split in ("room-tune", "room-voices", "room-rooms", "room-both"):
                f.write("".join(line + "\n" for line in results[split]))
    if "adapt" in jobs:
        with open(os.path.join(out, "adapt", listed + ".fileids"), "w", encoding="utf-8") as ids, \
             open(os.path.join(out, "adapt", listed + ".transcription"), "w", encoding="utf-8") as tr:
            for job in jobs["adapt"]:
                name, heard = job[1], job[7]
                ids.write(name + "\n")
                tr.write(f"<s> {heard} </s> ({name})\n")
    counts = ", ".join(f"{len(results[s])} {s}" for s in results)
    print(f"build-roomset: {counts} in {out}")


if __name__ == "__main__":
    main()
