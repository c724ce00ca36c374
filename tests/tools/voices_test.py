"""The voice tool: the speaker data it shares with the game, and the list of clips
that the content build names as the voice rule's outputs."""

import contextlib
import io
import json
import os
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
SOURCE = Path(os.environ.get("KR_SOURCE_DIR", Path(__file__).resolve().parents[2]))
sys.path.insert(0, str(SOURCE / "tools"))
import voices  # noqa: E402

DATAS = SOURCE / "content" / "Datas"
SHIPPED = json.loads((DATAS / voices.SPEAKERS_FILE).read_text(encoding="utf-8"))


def run_tool(*args):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        status = voices.main(list(args))
    return status, out.getvalue(), err.getvalue()


class SpeakerData(unittest.TestCase):
    def load(self, data):
        with tempfile.TemporaryDirectory() as tmp:
            path = Path(tmp) / voices.SPEAKERS_FILE
            path.write_text(json.dumps(data), encoding="utf-8")
            return voices.load_speakers(path)

    def test_the_shipped_table_and_speakers_check_clean(self):
        status, _, err = run_tool("--check", "--table-dir", str(DATAS))
        self.assertEqual(status, 0, err)

    def test_speakers_come_from_the_data(self):
        speakers = self.load(SHIPPED)
        cases = [("Mission_2_2", "Tiko"), ("Mission_6_1", "Zeli"), ("Build_End_001", "Kopu"),
                 ("Mission_End_004", "Rumo"), ("Build_End_005", None), ("Mission_9_9", None),
                 ("Build_End_", None)]
        for key, want in cases:
            with self.subTest(key=key):
                self.assertEqual(speakers.of(key), want)

    def test_broken_data_stops_the_run_naming_the_entry(self):
        def without(key):
            data = json.loads(json.dumps(SHIPPED))
            del data[key]
            return data

        def with_(path, value):
            data = json.loads(json.dumps(SHIPPED))
            *parents, last = path
            node = data
            for p in parents:
                node = node[p]
            node[last] = value
            return data

        cases = [
            (without("lines"), ": lines is missing or not a dict"),
            (without("shouts"), ": shouts is missing or not a dict"),
            (with_(["numbered", "speakers"], "Kopu"), ": numbered.speakers is missing or not a list"),
            (with_(["numbered", "speakers", 1], "Bob"), "numbered.speakers[1]: unknown speaker 'Bob'"),
            (with_(["lines", "Mission_1_1"], "Bob"), "lines.Mission_1_1: unknown speaker 'Bob'"),
            (with_(["shouts", "Kopu"], "Yay!"), "shouts.Kopu must be a list of texts"),
        ]
        for data, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(voices.Fatal) as caught:
                    self.load(data)
                self.assertIn(message, str(caught.exception))

    def test_a_dialogue_line_nobody_speaks_is_a_table_problem(self):
        speakers = self.load(SHIPPED)
        rows = [voices.Row(voices.GAME_TABLE, 2, ["Mission_7_1", "a", "b", "c"])]
        problems = voices.check_rows(rows, {voices.GAME_TABLE: False}, [], speakers)
        self.assertEqual(len(problems), 1)
        self.assertIn("Mission_7_1: no speaker known", problems[0])
        self.assertIn(voices.SPEAKERS_FILE, problems[0])


class Outputs(unittest.TestCase):
    def listed(self):
        status, out, err = run_tool("--list-outputs", "--table-dir", str(DATAS))
        self.assertEqual(status, 0, err)
        return out.split()

    def test_every_line_and_shout_is_listed_once(self):
        listed = self.listed()
        self.assertEqual(len(listed), len(set(listed)))
        for rel in ("English/Mission_2_2.wav", "Korean/Build_End_004.wav", "FX/Rumo/VoiceFX_001.wav"):
            self.assertIn(rel, listed)
        shouts = sum(len(v) for v in SHIPPED["shouts"].values())
        self.assertEqual(sum(rel.startswith("FX/") for rel in listed), shouts)

    def test_the_list_is_what_the_build_recorded(self):
        """The build names the listed clips as the rule's outputs; a clip the tool
        writes outside the list would never be made again once deleted."""
        built = Path(os.environ.get("KR_ASSETS_DIR", "")) / "AudioFiles" / "voices"
        if not os.environ.get("KR_ASSETS_DIR") or not built.is_dir():
            self.skipTest("no built voices to compare with")
        recorded = sorted(str(p.relative_to(built)) for p in built.rglob("*.wav"))
        self.assertEqual(recorded, sorted(self.listed()))


class AddedLanguage(unittest.TestCase):
    """A language is a column: the header names it, its texts get voices of their own."""
    TABLE = ("key,Korean,English,Indonesian,Japanese\n"
             "Mission_1_1,파자,Dig!,Gali!,ほって!\n")

    def test_its_lines_are_listed_in_a_folder_of_its_own(self):
        with tempfile.TemporaryDirectory() as tmp:
            (Path(tmp) / voices.GAME_TABLE).write_text(self.TABLE, encoding="utf-8")
            (Path(tmp) / voices.SPEAKERS_FILE).write_text(json.dumps(SHIPPED), encoding="utf-8")
            status, out, err = run_tool("--list-outputs", "--table-dir", tmp)
        self.assertEqual(status, 0, err)
        for lang in ("Korean", "English", "Indonesian", "Japanese"):
            self.assertIn(f"{lang}/Mission_1_1.wav", out.split())

    def test_a_row_short_of_the_header_is_a_problem_and_a_full_one_is_not(self):
        speakers = voices.load_speakers(DATAS / voices.SPEAKERS_FILE)
        langs = voices.LANGUAGES + ("Japanese",)
        rows = [voices.Row(voices.GAME_TABLE, 2, ["Mission_1_1", "a", "b", "c", "d"], langs),
                voices.Row(voices.GAME_TABLE, 3, ["Mission_2_1", "a", "b", "c"], langs)]
        problems = voices.check_rows(rows, {voices.GAME_TABLE: False}, [], speakers)
        self.assertEqual(problems, [f"{voices.GAME_TABLE}:3: 4 fields, expected 5 "
                                    "(key,Korean,English,Indonesian,Japanese); quote texts that hold commas"])

    def test_it_speaks_with_the_espeak_voice_of_its_name(self):
        codes = {"en-us", "ko", "id", "ja"}
        chosen = voices.pick_espeak_voices((codes, {"Japanese": "ja"}), voices.LANGUAGES + ("Japanese", "Klingon"))
        self.assertEqual(chosen["Japanese"], "ja")
        self.assertEqual(chosen["Klingon"], "en-us")  # none of that name: English, with a warning


if __name__ == "__main__":
    unittest.main()
