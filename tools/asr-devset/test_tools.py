#!/usr/bin/env python3
"""Tests of the development set's tools: the threshold search's one-pass scoring, pooled caps
and second hearings, the random voices (held-out variants unread, the same voices from the same
seed), the room set's split of speech and sound to reject (no held-out voice or room), its split
of fresh voices (their own, dry and in the held-out rooms), and the adaptation's
variance-normalised features (the recogniser's scaling, onset and dither)."""
import array
import importlib.util
import os
import random
import subprocess
import sys
import tempfile
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name):
    found = importlib.util.spec_from_file_location(name.replace("-", "_"), os.path.join(HERE, name))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


tt = load("tune-thresholds.py")
rv = load("random-voices.py")
rs = load("build-roomset.py")
cv = load("cvn-features.py")


def log_text(recordings):
    """An asr-eval level-2 log of (expected or None, [(text, word, frames, phrase, loop, share)
    or the same with the utterance's fall last])."""
    lines = []

    def hearing(text, word, frames, phrase, loop, share, *fall):
        lines.append(f"vosk: detail: best path: {text}, margin 0 of 0, worst word {word}")
        lines.append(f"vosk: detail: fit: word frames {frames}, phrase {phrase}, phone loop {loop}")
        if fall:
            lines.append(f"vosk: detail: fall: {fall[0]} dB")
        if share is not None:
            lines.append(f"vosk: detail: share {share}")

    for n, (expected, utterances) in enumerate(recordings):
        for utterance in utterances:
            # (first, again): an utterance heard twice (hear-again).
            first, again = utterance if isinstance(utterance[0], tuple) else (utterance, None)
            hearing(*first)
            if again:
                lines.append("vosk: detail: heard again, scaled")
                hearing(*again)
        lines.append(f"ok\tr{n}.wav\t{expected or '(reject)'}\t{{}}")
    return "\n".join(lines) + "\n"


def random_recordings(rng, count):
    """Recordings whose margins fall around every threshold of the grid."""
    out = []
    for _ in range(count):
        expected = rng.choice([None, "a b", "c d"])
        utterances = []
        for _ in range(rng.randint(0, 2)):
            frames = rng.randint(20, 300)
            loop = -rng.uniform(0.5, 3.0) * frames / 100
            phrase = loop + frames * rng.uniform(-0.0045, 0.0005) + frames * rng.uniform(0, 0.004)
            share = rng.choice([None, round(rng.uniform(0, 1), 2)])
            utterances.append((rng.choice(["a b", "c d", ""]), round(rng.uniform(-0.008, -0.003), 5),
                               frames, round(phrase, 6), round(loop, 6), share))
        out.append((expected, utterances))
    return out


class ThresholdSearch(unittest.TestCase):
    def test_one_pass_counts_agree_with_the_decision_for_every_min_margin(self):
        rng = random.Random(4)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "a.log")
            with open(path, "w") as f:
                f.write(log_text(random_recordings(rng, 300)))
            recordings = tt.read_log(path)
        for clarity, min_word, min_conf, clear in [(0.2, -0.007, 0.2, 0.0003), (0.7, -0.0052, 0.5, 1.0),
                                                    (1.2, -0.004, 0.6, 0.0012), (0.5, -0.0061, 0.3, 0.0009)]:
            fast = tt.counts_by_min_margin(recordings, clarity, min_word, min_conf, clear)
            for i, min_margin in enumerate(tt.MIN_MARGINS):
                correct, _, false, _ = tt.score(recordings, (min_margin, clarity, min_word, min_conf, clear))
                self.assertEqual(fast[i], (correct, false), (min_margin, clarity, min_word, min_conf, clear))

    def test_pooled_search_keeps_each_log_within_its_cap(self):
        # Log a: a phrase that only loose thresholds hear, and other speech that fits as well as
        # it does; log b: phrases any thresholds hear. Pooled, one false acceptance would buy a
        # phrase; with at most 0 on each log the loose thresholds are refused.
        good = ("a b", -0.004, 100, -100.0, -100.05, 1.0)
        loose = ("a b", -0.0069, 100, -100.35, -100.0, 0.25)
        a = [("a b", [loose]), (None, [loose])]
        b = [("a b", [good]), ("a b", [good]), (None, [])]
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for name, recs in (("a", a), ("b", b)):
                paths.append(os.path.join(folder, name + ".log"))
                with open(paths[-1], "w") as f:
                    f.write(log_text(recs))
            script = os.path.join(HERE, "tune-thresholds.py")
            run = lambda *extra: subprocess.run(  # noqa: E731
                [sys.executable, script, "--tune", "2", "--show", "1", *extra, *paths],
                capture_output=True, text=True, check=True).stdout
            self.assertIn("pooled: 100.0 % / 50.0 % (1)", run("--max-false", "1"))
            capped = run("--max-false", "1", "--each-max-false", "0")
            self.assertIn("pooled: 66.7 % / 0.0 % (0)", capped)
            self.assertIn("a.log: 0.0 % / 0.0 % (0)", capped)
            # As a share of each log's recordings to reject, rounded down: half of log a's one
            # allows none, all of it allows it.
            self.assertIn("pooled: 66.7 % / 0.0 % (0)", run("--max-false", "1", "--each-max-rate", "50"))
            self.assertIn("pooled: 100.0 % / 50.0 % (1)", run("--max-false", "1", "--each-max-rate", "100"))

    def test_dry_readers_get_thresholds_of_their_own(self):
        # A dry reader's phrase that only loose thresholds hear, and other speech in a room that
        # fits as well: one set must give up the phrase to keep the other speech out; a dry set
        # takes the phrase, at the dry-fall that tells the two apart (30, not 50).
        dry_loose = ("a b", -0.0069, 100, -100.35, -100.0, 0.25, 40.0)
        room_loose = ("a b", -0.0069, 100, -100.35, -100.0, 0.25, 12.0)
        good = ("a b", -0.004, 100, -100.0, -100.05, 1.0, 12.0)
        recordings = [("a b", [dry_loose]), (None, [room_loose]), ("a b", [good])]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "a.log")
            with open(path, "w") as f:
                f.write(log_text(recordings))
            self.assertEqual(tt.read_log(path)[0][1][0]["fall"], 40.0)
            run = lambda *extra: subprocess.run(  # noqa: E731
                [sys.executable, os.path.join(HERE, "tune-thresholds.py"), "--show", "1",
                 "--max-false", "0", *extra, path], capture_output=True, text=True, check=True).stdout
            self.assertIn("a.log: 50.0 % / 0.0 % (0)", run())
            two = run("--dry-fall", "30,50").splitlines()[1]
            self.assertIn("a.log: 100.0 % / 0.0 % (0)", two)
            self.assertTrue(two.startswith("30.0 |"), two)
            _, room, dry = (part.split() for part in two.split(" | ")[:3])
            recs = tt.read_log(path)
            dry_point = tuple(float(x) for x in dry)
            self.assertEqual(tt.score(recs, tuple(float(x) for x in room), (30.0, dry_point)), (2, 2, 0, 1))
            # A dry set kept as given: too strict for the dry phrase, which is then lost.
            kept = run("--dry-fall", "30", "--dry-thresholds", "-0.001 0.2 -0.004 0.2 0.0003")
            kept = kept.splitlines()[1]
            self.assertIn("| -0.001 0.2 -0.004 0.2 0.0003  |", kept)
            self.assertIn("a.log: 50.0 % / 0.0 % (0)", kept)


    def test_a_second_hearing_counts_only_where_the_first_rejects(self):
        # Under strict first sets, loose fits are rejected. A phrase heard well again is gained;
        # another heard loosely again is gained only with other speech heard as loosely, which
        # --each-max-added 0 refuses; a wrong phrase the first hearing accepts stands; a reader
        # heard dry has no second hearing; a phrase first heard as another counts again only
        # without --again-agrees.
        strict = "-0.001 0.2 -0.004 0.2 0.0003"
        good = ("a b", -0.004, 100, -100.0, -100.05, 1.0)
        loose = ("a b", -0.0069, 100, -100.35, -100.0, 0.25)
        recordings = [
            ("a b", [(loose + (12.0,), good)]),
            ("a b", [(loose + (12.0,), loose)]),
            (None, [(loose + (12.0,), loose)]),
            ("a b", [(("c d",) + good[1:] + (12.0,), good)]),
            ("a b", [loose + (40.0,)]),
            ("a b", [(("c d",) + loose[1:] + (12.0,), good)]),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "a.log")
            with open(path, "w") as f:
                f.write(log_text(recordings))
            recs = tt.read_log(path)
            self.assertEqual(recs[0][1][0]["again"]["word"], -0.004)
            self.assertNotIn("again", recs[4][1][0])
            run = lambda *extra: subprocess.run(  # noqa: E731
                [sys.executable, os.path.join(HERE, "tune-thresholds.py"), "--show", "1", "--again",
                 "--dry-fall", "20", "--dry-thresholds", strict, "--room-thresholds", strict,
                 *extra, path], capture_output=True, text=True, check=True).stdout.splitlines()[1]
            self.assertIn("pooled: 2 phrases, 0 false", run())
            self.assertIn("pooled: 3 phrases, 1 false", run("--each-max-added", "1"))
            self.assertIn("pooled: 1 phrases, 0 false", run("--again-agrees"))
            strict_point = tuple(float(x) for x in strict.split())
            loose_point = (-0.004, 0.2, -0.007, 0.2, 0.0003)
            self.assertEqual(tt.score(recs, strict_point, (20.0, strict_point)), (0, 5, 0, 1))
            self.assertEqual(tt.score(recs, strict_point, (20.0, strict_point), loose_point), (3, 5, 1, 1))
            self.assertEqual(tt.score(recs, strict_point, (20.0, strict_point), loose_point, True),
                             (2, 5, 1, 1))


class RandomVoices(unittest.TestCase):
    def make_system(self, folder):
        system = os.path.join(folder, "usr", "espeak-ng-data")
        variants = os.path.join(system, "voices", "!v")
        os.makedirs(variants)
        os.makedirs(os.path.join(system, "lang"))
        files = {
            "adam": "name adam\npitch 80 120\nformant 1 90 100 100\nvoicing 100\n",
            "belinda": "name b\npitch 180 260\nformant 1 115 90 110\nbreath 2 3 3 3 3 3 3 2\n",
            "travis": "name t\npitch 100 150\nformant 1 100 100 100\nklatt 4\n",
            "steph": "name s\npitch 150 200\nformant 1 110 80 120\nflutter 3\n",
            # A held-out voice's variant and a robot, both far outside the others.
            "Alicia": "name held out\npitch 900 990\nformant 1 400 400 400\n",
            "robosoft": "name robot\npitch 10 11\nformant 1 3 3 3\n",
        }
        for name, text in files.items():
            with open(os.path.join(variants, name), "w") as f:
                f.write("language variant\n" + text)
        return system

    def draw(self, folder, system, out, seed, *extra):
        subprocess.run([sys.executable, os.path.join(HERE, "random-voices.py"), os.path.join(folder, out),
                        "--count", "30", "--seed", str(seed), "--system", system, *extra],
                       capture_output=True, text=True, check=True)
        variants = os.path.join(folder, out, "espeak-ng-data", "voices", "!v")
        return {n: open(os.path.join(variants, n)).read() for n in sorted(os.listdir(variants))}

    def test_voices_stay_within_the_ranges_of_variants_that_are_not_held_out(self):
        with tempfile.TemporaryDirectory() as folder:
            system = self.make_system(folder)
            voices = self.draw(folder, system, "a", 17)
            self.assertEqual(sorted(voices), [f"rv{i:03d}" for i in range(1, 31)])  # no copies of espeak's
            for text in voices.values():
                values = {line.split()[0] + (line.split()[1] if line.startswith("formant") else ""):
                          [float(x) for x in line.split()[1:]] for line in text.splitlines()[2:] if line}
                base, top = values["pitch"]
                self.assertTrue(40 <= base <= 220 and top - base <= 110, text)
                self.assertTrue(70 <= values["formant1"][1] <= 125, text)  # its frequency
            self.assertEqual(voices, self.draw(folder, system, "b", 17))
            self.assertNotEqual(voices, self.draw(folder, system, "c", 18))
            # The system's folder is read, never written.
            self.assertEqual(len(os.listdir(os.path.join(system, "voices", "!v"))), 6)

    def test_young_voices_have_formants_and_pitch_of_children(self):
        with tempfile.TemporaryDirectory() as folder:
            system = self.make_system(folder)
            voices = self.draw(folder, system, "y", 17, "--young", "--prefix", "ry")
            self.assertEqual(sorted(voices), [f"ry{i:03d}" for i in range(1, 31)])
            for text in voices.values():
                lines = [line.split() for line in text.splitlines() if line]
                formants = {int(w[1]): float(w[2]) for w in lines if w[0] == "formant"}
                lo, hi = rv.YOUNG_FORMANTS[1]
                self.assertTrue(lo <= formants[1] <= hi, text)  # far above every variant's 70-125
                base = next(float(w[1]) for w in lines if w[0] == "pitch")
                self.assertTrue(rv.YOUNG_PITCH[0][0] <= base <= rv.YOUNG_PITCH[0][1], text)
            self.assertEqual(voices, self.draw(folder, system, "y2", 17, "--young", "--prefix", "ry"))

    def test_refuses_the_system_folder_and_more_voices_than_espeak_lists(self):
        with tempfile.TemporaryDirectory() as folder:
            system = self.make_system(folder)
            script = os.path.join(HERE, "random-voices.py")
            for args in ([os.path.join(folder, "usr"), "--system", system],
                         [os.path.join(folder, "x"), "--count", "151", "--system", system],
                         [os.path.join(folder, "x"), "--prefix", "../x", "--system", system]):
                p = subprocess.run([sys.executable, script, *args], capture_output=True, text=True)
                self.assertNotEqual(p.returncode, 0)
                self.assertIn("random-voices:", p.stderr)


class RejectTune(unittest.TestCase):
    def test_holds_only_recordings_to_reject_in_voices_and_rooms_that_are_not_held_out(self):
        jobs = rs.plan("/nowhere")["reject-tune"]
        held_voices = {v for _, v in rs.HELDOUT_VOICES}
        held_rooms = list(rs.HELDOUT_ROOMS.values())
        names = [job[1] for job in jobs]
        self.assertEqual(len(names), len(set(names)))
        speech = [job for job in jobs if job[2] != "sound"]
        for _, name, engine, voice, speed, _, room, expected, _ in jobs:
            self.assertEqual(expected, "", name)
            self.assertNotIn(voice, held_voices, name)
            self.assertNotIn(room, held_rooms, name)
        # Every text of other speech in every tuning room and dry, slow to quick.
        others = rs.read_others()
        self.assertEqual(len(speech), len(others) * (1 + 2 * len(rs.TUNE_ROOMS)))
        self.assertEqual({job[8] for job in speech}, set(others))
        self.assertEqual({repr(job[6]) for job in speech},
                         {repr(r) for r in [None, *rs.TUNE_ROOMS.values()]})
        wpm = {job[4][0] for job in speech}
        self.assertLessEqual(min(wpm), 95)
        self.assertGreaterEqual(max(wpm), 210)
        # Every sound, with its level, in every tuning room.
        sounds = {(job[8], repr(job[6])) for job in jobs if job[2] == "sound"}
        kinds = {**rs.SOUNDS, **rs.REJECT_SOUNDS}
        self.assertEqual(len(sounds), len(kinds) * len(rs.TUNE_ROOMS) * len(rs.REJECT_LEVELS))


def own_voices_split(test, listed, split, voices):
    """The jobs of `split` with `voices` drawn into `listed` (a build-roomset voice list),
    checked to be read by those voices alone, none of them elsewhere, under names of their own."""
    saved = list(listed)
    listed[:] = voices
    try:
        jobs = rs.plan("/nowhere")
    finally:
        listed[:] = saved
    own = jobs[split]
    test.assertEqual({job[3] for job in own}, set(voices))
    elsewhere = {job[3] for name, js in jobs.items() if name != split for job in js}
    test.assertFalse(elsewhere & set(voices))
    names = [job[1] for job in own]
    test.assertEqual(len(names), len(set(names)))
    return own


class RoomFresh(unittest.TestCase):
    def test_holds_only_its_own_voices_dry_and_in_the_held_out_rooms(self):
        seeds = [rs.RANDOM_SEED, rs.YOUNG_SEED, rs.YOUNG_DEV_SEED, rs.DEV_RANDOM_SEED,
                 rs.YOUNG_REJECT_SEED, rs.FRESH_YOUNG_SEED, rs.FRESH_GROWN_SEED,
                 rs.REVERB_YOUNG_SEED, rs.REVERB_GROWN_SEED]
        self.assertEqual(len(seeds), len(set(seeds)))
        fresh = own_voices_split(self, rs.FRESH_VOICES, "room-fresh", ["id+fy001", "id+fg001"])
        conditions = {repr(r) for r in [None, *rs.HELDOUT_ROOMS.values()]}
        phrases = [job for job in fresh if job[7]]
        self.assertEqual({repr(job[6]) for job in phrases}, conditions)
        # Every phrase by every voice in every condition; every text of other speech by every
        # voice once.
        self.assertEqual(len(phrases), len(rs.read_phrases()) * 2 * len(conditions))
        others = [job for job in fresh if not job[7]]
        self.assertEqual(len(others), len(rs.read_others()) * 2)
        self.assertLessEqual({repr(job[6]) for job in others}, conditions)


class RoomReverb(unittest.TestCase):
    def test_holds_its_own_voices_in_reverberant_tuning_rooms_that_are_not_held_out(self):
        reverb = own_voices_split(self, rs.REVERB_VOICES, "room-reverb", ["id+hy001", "id+hg001"])
        rooms = list(rs.REVERB_ROOMS.values())
        for room in rooms:
            self.assertNotIn(room, list(rs.HELDOUT_ROOMS.values()) + list(rs.TUNE_ROOMS.values()))
        # More reverberant than every other tuning room.
        reverberance = lambda room: float(room[0].split()[0]) if room[0] else 0.0  # noqa: E731
        self.assertGreater(min(map(reverberance, rooms)),
                           max(map(reverberance, rs.TUNE_ROOMS.values())))
        phrases = [job for job in reverb if job[7]]
        self.assertEqual({repr(job[6]) for job in phrases}, {repr(r) for r in rooms})
        self.assertEqual(len(phrases), len(rs.read_phrases()) * 2 * len(rooms))
        others = [job for job in reverb if not job[7]]
        self.assertEqual(len(others), len(rs.read_others()) * 2)
        self.assertLessEqual({repr(job[6]) for job in others}, {repr(r) for r in [None, *rooms]})


class RoomConv(unittest.TestCase):
    def test_impulse_responses_start_with_the_direct_sound_and_die_away(self):
        for name, (room_ir, _mic, _noise) in {**rs.CONV_ROOMS, **rs.CONV_TUNE_ROOMS}.items():
            response = rs.impulse_response(room_ir)
            self.assertEqual(response, rs.impulse_response(room_ir), name)  # the same every run
            self.assertAlmostEqual(sum(v * v for v in response), 1.0, places=6, msg=name)
            self.assertEqual(max(range(len(response)), key=lambda i: abs(response[i])), 0, name)
            # The tail holds about TAIL times the direct sound's energy, and falls some 60 dB
            # over the response.
            tail_energy = float(room_ir.split()[3])
            ratio = sum(v * v for v in response[1:]) / response[0] ** 2
            self.assertGreater(ratio, 0.8 * tail_energy, name)
            self.assertLess(ratio, 1.3 * tail_energy, name)
            tenth = len(response) // 10
            first = sum(v * v for v in response[1:tenth])
            last = sum(v * v for v in response[-tenth:])
            self.assertLess(last, first / 1000, name)

    def test_holds_tuning_voices_in_its_own_rooms_alone(self):
        splits = rs.plan("/nowhere")
        jobs = splits["room-conv"]
        self.assertEqual({(job[2], job[3]) for job in jobs if job[2] != "sound"},
                         set(rs.TUNE_VOICES))
        self.assertEqual({repr(job[6]) for job in jobs}, {repr(r) for r in rs.CONV_ROOMS.values()})
        # Tuned on: development voices in convolution rooms of their own, no response shared.
        dev = splits["room-conv-dev"]
        self.assertEqual({(job[2], job[3]) for job in dev if job[2] != "sound"},
                         set(rs.DEV_VOICES))
        self.assertEqual({repr(job[6]) for job in dev},
                         {repr(r) for r in rs.CONV_TUNE_ROOMS.values()})
        seed = lambda room: room[0].split()[-1]  # noqa: E731
        self.assertFalse({seed(r) for r in rs.CONV_ROOMS.values()}
                         & {seed(r) for r in rs.CONV_TUNE_ROOMS.values()})
        # No other split convolves, so the held-out rooms are held out.
        for split, lines in splits.items():
            if split not in ("room-conv", "room-conv-dev"):
                self.assertFalse([job for job in lines if job[6] and job[6][0].startswith("ir ")],
                                 split)

    def test_convolution_keeps_the_speech_where_it_was(self):
        # sox's fir advances its output by half the filter's length unless told otherwise.
        with tempfile.TemporaryDirectory() as tmp:
            padded = os.path.join(tmp, "padded.wav")
            out = os.path.join(tmp, "out.wav")
            subprocess.run(["sox", "-R", "-n", "-r", "16000", "-c", "1", "-b", "16", padded,
                            "synth", "0.02", "sine", "1000", "pad", "0.6", "1.2"], check=True)
            rs.condition(tmp, padded, rs.CONV_ROOMS["church-ir"], out)
            with wave.open(out) as w:
                samples = array.array("h", w.readframes(w.getnframes()))
            onset = next(i for i, v in enumerate(samples) if abs(v) > 3000) / 16000
            self.assertGreaterEqual(onset, 0.6)
            self.assertLess(onset, 0.62)
            self.assertEqual(len(samples), int(16000 * 1.82 + 0.5))


class YoungReadings(unittest.TestCase):
    def test_further_readings_come_last_each_in_another_tuning_room(self):
        saved = (list(rs.YOUNG_VOICES), rs.YOUNG_READINGS)
        rs.YOUNG_VOICES[:] = ["id+ry001", "id+ry002"]
        try:
            once = rs.plan("/nowhere")["adapt"]
            rs.YOUNG_READINGS = 2
            twice = rs.plan("/nowhere")["adapt"]
        finally:
            rs.YOUNG_VOICES[:], rs.YOUNG_READINGS = saved
        self.assertEqual(twice[:len(once)], once)
        more = twice[len(once):]
        self.assertEqual(len(more), 2 * len(rs.read_phrases()))
        names = [job[1] for job in twice]
        self.assertEqual(len(names), len(set(names)))
        first = {(job[3], job[7]): job[6] for job in once if "-ry00" in job[1]}
        for job in more:
            self.assertIn(job[6], list(rs.TUNE_ROOMS.values()), job[1])
            self.assertNotEqual(repr(job[6]), repr(first[(job[3], job[7])]), job[1])


class CvnFeatures(unittest.TestCase):
    def test_held_frames_are_scaled_to_the_target_variance_about_their_mean(self):
        width = 2
        # Cepstrum 0 swings by 3 about 10 (variance 9), cepstrum 1 by 1 about -2 (variance 1).
        values = []
        for f in range(300):
            sign = 1 if f % 2 else -1
            values += [10 + 3 * sign, -2 + sign]
        held = range(40, 140)

        def variance(out, k):
            mean = sum(out[f * width + k] for f in held) / len(held)
            return sum((out[f * width + k] - mean) ** 2 for f in held) / len(held)

        full = cv.normalise(values, width, 40, [10, -2], [4, 4], 1, 0)
        self.assertAlmostEqual(variance(full, 0), 4)
        self.assertAlmostEqual(variance(full, 1), 4)
        # Frames after the held second are scaled alike.
        self.assertAlmostEqual(full[299 * width], 10 + 3 * 2 / 3)
        self.assertEqual(cv.normalise(values, width, 40, [10, -2], [4, 4], 0, 0), values)
        # A prior pulls the measured variance towards the target, so the scaling is milder.
        mixed = cv.normalise(values, width, 40, [10, -2], [4, 4], 1, 100)
        self.assertGreater(variance(mixed, 0), 4)
        self.assertLess(variance(mixed, 0), 9)

    def test_the_utterance_starts_before_the_first_loud_blocks(self):
        quiet = [0] * 1600 * 3
        loud = [8000 if i % 2 else -8000 for i in range(1600 * 2)]
        self.assertEqual(cv.onset_block(quiet + loud + quiet, 16000), 30)
        # A click over two blocks is no onset; the tone after it, from the block it begins in, is.
        click = [0] * 500 + [8000] * 160 + [0] * 1600 * 4
        self.assertEqual(cv.onset_block(click + loud, 16000), len(click) // 160)

    def test_feature_files_round_trip_in_either_byte_order(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "a.mfc")
            for order in (">", "<"):
                cv.write_mfc(path, order, [1.5, -2.25, 3.0])
                self.assertEqual(cv.read_mfc(path), (order, [1.5, -2.25, 3.0]))
            with open(path, "wb") as damaged:
                damaged.write(b"\x00\x00\x00\x09abc")
            with self.assertRaises(ValueError):
                cv.read_mfc(path)

    def test_dither_is_the_recognisers_and_stays_on_the_16_bit_scale(self):
        noisy = cv.dither([0] * 1000 + [32767] * 10 + [-32768] * 10)
        self.assertTrue(all(-cv.DITHER <= x <= cv.DITHER for x in noisy[:1000]))
        self.assertNotEqual(list(noisy[:1000]), [0] * 1000)
        self.assertTrue(all(-32768 <= x <= 32767 for x in noisy))
        # The generator restarts with every recording.
        self.assertEqual(list(cv.dither([0] * 50)), list(noisy[:50]))


if __name__ == "__main__":
    unittest.main()
