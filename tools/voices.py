#!/usr/bin/env python3
"""Records the vehicles' voices from the text table with espeak-ng and sox.

    python3 tools/voices.py --table-dir content/Datas --out build/assets/AudioFiles/voices
    python3 tools/voices.py --check --table-dir content/Datas
    python3 tools/voices.py --list-outputs --table-dir content/Datas

Writes <out>/<Language>/<key>.wav for every dialogue line of the table, a folder per
language column (Korean, English, Indonesian, then any the header adds by its name), and <out>/FX/<vehicle>/VoiceFX_00N.wav for the short exclamations the vehicles
shout while they work; who says what comes from Speakers.json beside the tables. Every clip is 22050 Hz mono 16-bit, lightly trimmed and
normalised, so the lines sit at the same loudness as each other.

The build runs this on every table change, so it only re-records a clip whose text,
voice or tool versions changed (hashes kept in <out>/.voices-manifest.json) and
removes clips whose lines left the table. The same inputs give the same bytes.

--check validates the table instead and exits 1 listing every problem; the game's
own reader is stricter than a spreadsheet, so a stray blank line or a missing
column there silently cuts off every text below it.
"""

import argparse
import concurrent.futures
import csv
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import wave
from dataclasses import dataclass
from pathlib import Path

# Bump when the recording recipe changes in a way the hashed inputs do not show.
SCRIPT_VERSION = "1"

GAME_TABLE = "KelvoRigsData - Localization.csv"
HEADER = ["key", "Korean", "English", "Indonesian"]
LANGUAGES = ("Korean", "English", "Indonesian")  # the stored columns; a header may add more

# espeak-ng voice names per language, best first. A language the table adds is spoken
# by the espeak-ng voice of the same name (its VoiceName, "Japanese").
ESPEAK_LANGUAGE = {
    "Korean": ("ko",),
    "English": ("en-us", "en"),
    "Indonesian": ("id",),
}
# espeak-ng speaks Korean and Indonesian more slowly than English at the same rate,
# and their lines carry more syllables; the bubble shows a line for 5 seconds, so
# the voice should be done by then.
LANGUAGE_SPEED = {"Korean": 1.15, "English": 1.0, "Indonesian": 1.05}
BUBBLE_SECONDS = 5.0


@dataclass(frozen=True)
class Voice:
    variant: str  # espeak-ng voice variant (the "+m3" in "ko+m3")
    pitch: int  # espeak-ng -p, 0..99
    speed: int  # espeak-ng -s, words per minute
    gap: int  # espeak-ng -g, pause between words in 10 ms units
    fx_cents: int  # extra brightness for the exclamations, sox pitch in cents


# Four voices a child tells apart without seeing who talks: the big excavator low
# and steady, the dump truck lowest and slowest, the two pouring vehicles high,
# Tiko the quickest of all.
SPEAKERS = {
    "Kopu": Voice(variant="m3", pitch=42, speed=155, gap=1, fx_cents=150),
    "Zeli": Voice(variant="f2", pitch=68, speed=165, gap=1, fx_cents=250),
    "Tiko": Voice(variant="f4", pitch=88, speed=180, gap=0, fx_cents=300),
    "Rumo": Voice(variant="m1", pitch=22, speed=145, gap=1, fx_cents=100),
}

# Who says which line lives with the game's data (SPEAKERS_FILE in the table folder),
# which the game reads too: "lines" names the speaker of single lines, "numbered"
# gives the building site's line sets (prefix + 001..004, speaker by number), and
# "shouts" the short exclamations each vehicle shouts while it works, spoken in no
# particular language so one set serves everyone.
SPEAKERS_FILE = "Speakers.json"

DIALOGUE_KEY = re.compile(r"^(Mission_\d+_\d+|(Mission_End|Build_Complete|Build_End|Friend_Hello)_\d{3}|Rest_Goodnight)$")

UI_KEYS = (
    "UIText_ExitMission", "UIText_AppQuit", "UIText_VersionUpdate",
    "UIText_Title_Setting", "UIText_Title_Language",
    "UIText_Yes", "UIText_No", "UIText_OK", "UIText_Music", "UIText_Sound",
    "UIText_Blueprint_Introduce", "UIText_Language_Korean", "UIText_Language_English",
    "UIText_Language_Indonesian", "UIText_Title", "UIText_MoreApps",
)

# The speech bubble holds about two lines; Hangul glyphs are about twice as wide.
MAX_CHARS = {"Korean": 40, "English": 70, "Indonesian": 70}

# Trim the dead air espeak-ng leaves around a line, keep a breath of it, and bring
# every clip to the same peak.
SOX_FINISH = ["silence", "1", "0.02", "0.5%", "reverse", "silence", "1", "0.02", "0.5%", "reverse",
              "pad", "0.04", "0.08", "norm", "-3"]
SOX_FORMAT = ["-r", "22050", "-c", "1", "-b", "16", "-e", "signed-integer"]

MANIFEST = ".voices-manifest.json"
TEMP_PREFIX = ".voices-tmp-"


class Fatal(Exception):
    """A problem that stops the run: reported as one line, exit status 1."""


# ---------------------------------------------------------------------------
# Who speaks

@dataclass(frozen=True)
class Speakers:
    lines: dict  # key -> speaker
    prefixes: tuple  # numbered line sets
    numbered: tuple  # speaker of line 001, 002, ...
    shouts: dict  # speaker -> exclamations

    def of(self, key):
        """The character who says a dialogue line, or None when the data doesn't say."""
        if key in self.lines:
            return self.lines[key]
        for prefix in self.prefixes:
            if key.startswith(prefix) and key[len(prefix):].isdigit():
                n = int(key[len(prefix):])
                return self.numbered[n - 1] if 1 <= n <= len(self.numbered) else None
        return None

    def required_keys(self):
        return UI_KEYS + tuple(self.lines) + tuple(
            f"{prefix}{n:03d}" for prefix in self.prefixes for n in range(1, len(self.numbered) + 1))


def load_speakers(path):
    """The speaker data; anything missing or naming an unknown voice stops the run,
    naming the entry."""
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        raise Fatal(f"{path}: cannot read the speaker data ({e})")

    def need(obj, key, kind, where):
        if not isinstance(obj, dict) or not isinstance(obj.get(key), kind):
            raise Fatal(f"{path}: {where}{key} is missing or not a {kind.__name__}")
        return obj[key]

    def speaker(name, where):
        if name not in SPEAKERS:
            raise Fatal(f"{path}: {where}: unknown speaker {name!r} (known: {', '.join(SPEAKERS)})")
        return name

    lines = {k: speaker(v, f"lines.{k}") for k, v in need(data, "lines", dict, "").items()}
    numbered = need(data, "numbered", dict, "")
    prefixes = tuple(str(p) for p in need(numbered, "prefixes", list, "numbered."))
    order = tuple(speaker(v, f"numbered.speakers[{i}]")
                  for i, v in enumerate(need(numbered, "speakers", list, "numbered.")))
    shouts = {}
    for name, said in need(data, "shouts", dict, "").items():
        speaker(name, f"shouts.{name}")
        if not isinstance(said, list) or not all(isinstance(t, str) and t.strip() for t in said):
            raise Fatal(f"{path}: shouts.{name} must be a list of texts")
        shouts[name] = tuple(said)
    return Speakers(lines, prefixes, order, shouts)


# ---------------------------------------------------------------------------
# The table

@dataclass
class Row:
    file: str
    line: int
    fields: list
    languages: tuple = LANGUAGES  # its table's language columns, in order

    def where(self):
        return f"{self.file}:{self.line}"


def read_tables(table_dir):
    """Every *.csv of the folder as rows (header excluded), the file names found, and
    the problems met reading them."""
    rows, problems = [], []
    files = {}  # file name -> whether it was read to its end
    paths = sorted(Path(table_dir).glob("*.csv"))
    if not paths:
        problems.append(f"{table_dir}: no *.csv tables found")
    for path in paths:
        try:
            # newline="" keeps line breaks inside quoted fields as written.
            with open(path, encoding="utf-8", newline="") as f:
                text = f.read()
        except (OSError, UnicodeDecodeError) as e:
            problems.append(f"{path.name}: cannot read as UTF-8 ({e})")
            files[path.name] = False
            continue
        files[path.name] = True
        reader = csv.reader(io.StringIO(text, newline=""), strict=True)
        languages = LANGUAGES
        try:
            first = True
            for fields in reader:
                if first:
                    first = False
                    languages = LANGUAGES + tuple(fields[len(HEADER):])
                    if fields[:len(HEADER)] != HEADER or not all(n.strip() for n in fields[len(HEADER):]):
                        hint = " (starts with a byte-order mark)" if text.startswith("\ufeff") else ""
                        problems.append(f"{path.name}:1: header is {fields!r}, expected "
                                        f"{','.join(HEADER)!r}, then any further languages by name{hint}")
                    continue
                rows.append(Row(path.name, reader.line_num, fields, languages))
        except csv.Error as e:
            problems.append(f"{path.name}:{reader.line_num}: bad CSV ({e}); the rest of this file "
                            "is not read")
            files[path.name] = False
        if first:
            problems.append(f"{path.name}: empty file, not even a header")
    return rows, files, problems


def is_dialogue(key):
    return DIALOGUE_KEY.match(key) is not None


def check_rows(rows, files, read_problems, speakers):
    """Everything wrong with the table, one line each; empty when the table is good."""
    problems = list(read_problems)
    first_seen = {}
    game_keys = set()
    for row in rows:
        if len(row.fields) == 0:
            problems.append(f"{row.where()}: blank line (the game stops reading the table here)")
            continue
        want = len(row.languages) + 1
        if len(row.fields) != want:
            problems.append(f"{row.where()}: {len(row.fields)} fields, expected {want} "
                            f"({','.join(('key',) + row.languages)}); quote texts that hold commas")
            if len(row.fields) < 4:
                continue
        key = row.fields[0]
        if not key:
            problems.append(f"{row.where()}: empty key")
            continue
        if key != key.strip():
            problems.append(f"{row.where()}: key {key!r} has spaces around it")
        if key in first_seen:
            problems.append(f"{row.where()}: duplicate key {key!r} (first at {first_seen[key]})")
        else:
            first_seen[key] = row.where()
        if row.file == GAME_TABLE:
            game_keys.add(key)
        for lang, text in zip(row.languages, row.fields[1:]):
            if not text.strip():
                problems.append(f"{row.where()}: {key}: {lang} text is empty")
                continue
            if text != text.strip():
                problems.append(f"{row.where()}: {key}: {lang} text has spaces around it "
                                "(the game shows them)")
            limit = MAX_CHARS.get(lang, MAX_CHARS["English"])
            if len(text) > limit:
                problems.append(f"{row.where()}: {key}: {lang} text is {len(text)} characters, "
                                f"more than the {limit} a speech bubble holds")
        if is_dialogue(key) and speakers.of(key) is None:
            problems.append(f"{row.where()}: {key}: no speaker known for this line; "
                            f"add it to {SPEAKERS_FILE}")
    if GAME_TABLE not in files:
        problems.append(f"{GAME_TABLE}: not found in the table folder (the game reads this one)")
    elif files[GAME_TABLE]:  # a half-read table would only add a list of false alarms
        for key in speakers.required_keys():
            if key not in game_keys:
                problems.append(f"{GAME_TABLE}: required key {key!r} is missing")
    return problems


# ---------------------------------------------------------------------------
# Recording

@dataclass(frozen=True)
class Job:
    rel: str  # output path relative to --out
    text: str
    espeak_args: tuple
    sox_effects: tuple

    def inputs_hash(self, tool_versions):
        blob = json.dumps({"script": SCRIPT_VERSION, "tools": tool_versions, "text": self.text,
                           "espeak": self.espeak_args, "sox": self.sox_effects,
                           "format": SOX_FORMAT}, sort_keys=True, ensure_ascii=False)
        return hashlib.sha256(blob.encode("utf-8")).hexdigest()


def query(*cmd):
    """Standard output of a short tool query; a tool that cannot run stops the run."""
    try:
        return subprocess.run(cmd, capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError) as e:
        raise Fatal(f"cannot run {' '.join(cmd)}: {e}")


def tool_version(exe):
    """First line of --version, without espeak-ng's data folder (where, not which)."""
    lines = query(exe, "--version").strip().splitlines()
    return lines[0].split("Data at:")[0].strip() if lines else ""


def espeak_languages(espeak):
    """espeak-ng's voices: every language code, and each voice name with its code."""
    listing = [line.split() for line in query(espeak, "--voices").splitlines()[1:]]
    codes = {cols[1] for cols in listing if len(cols) >= 2}
    names = {cols[3]: cols[1] for cols in listing if len(cols) >= 4}
    return codes, names


def check_variants(espeak):
    """espeak-ng quietly ignores a variant it lacks, which would leave two vehicles
    sounding alike; say so instead."""
    listing = query(espeak, "--voices=variant").splitlines()[1:]
    have = {Path(cols[4]).name for cols in (line.split() for line in listing) if len(cols) >= 5}
    for name, voice in SPEAKERS.items():
        if voice.variant not in have:
            warn(f"espeak-ng has no voice variant {voice.variant!r}; {name} will sound plainer")


def pick_espeak_voices(available, languages=LANGUAGES):
    """espeak-ng voice per language; a missing one falls back to English with a warning."""
    codes, names = available
    chosen = {}
    english = next((v for v in ESPEAK_LANGUAGE["English"] if v in codes), None)
    if english is None:
        raise Fatal("espeak-ng has no English voice (en-us or en); is espeak-ng-data complete?")
    for lang in languages:
        wanted = ESPEAK_LANGUAGE.get(lang, (names.get(lang),))
        voice = next((v for v in wanted if v in codes), None)
        if voice is None:
            warn(f"espeak-ng has no {lang} voice ({'/'.join(v or lang for v in wanted)}); "
                 f"{lang} lines are spoken with the English voice")
            voice = english
        chosen[lang] = voice
    return chosen


def espeak_args(lang_voice, voice, speed_factor):
    return ("-v", f"{lang_voice}+{voice.variant}", "-p", str(voice.pitch),
            "-s", str(round(voice.speed * speed_factor)), "-g", str(voice.gap))


@dataclass(frozen=True)
class Line:
    rel: str  # output path relative to --out
    text: str
    speaker: str
    language: str  # None for a shout


def plan_lines(rows, speakers, quiet=False):
    """Every clip the table and the speaker data ask for, in a fixed order. The build
    lists these as the voice rule's outputs, so this and the recording agree."""
    lines = {}
    for row in rows:
        if len(row.fields) < 4 or not is_dialogue(row.fields[0]):
            continue
        key = row.fields[0]
        name = speakers.of(key)
        if name is None:
            if not quiet:
                warn(f"{row.where()}: {key}: no speaker known, spoken as Kopu")
            name = "Kopu"
        for lang, text in zip(row.languages, row.fields[1:]):
            rel = f"{lang}/{key}.wav"
            if not text.strip():
                if not quiet:
                    warn(f"{row.where()}: {key}: {lang} text is empty, no voice recorded")
                continue
            if rel in lines:
                continue  # a duplicate key: the game finds the first row, so do we
            lines[rel] = Line(rel, text, name, lang)
    for name, said in speakers.shouts.items():
        for n, text in enumerate(said, start=1):
            rel = f"FX/{name}/VoiceFX_{n:03d}.wav"
            lines[rel] = Line(rel, text, name, None)
    return list(lines.values())


def plan_jobs(lines, voices):
    jobs = []
    for line in lines:
        voice = SPEAKERS[line.speaker]
        if line.language is None:
            bright = ("pitch", str(voice.fx_cents)) if voice.fx_cents else ()
            jobs.append(Job(line.rel, line.text, espeak_args(voices["English"], voice, 1.0),
                            bright + tuple(SOX_FINISH)))
        else:
            jobs.append(Job(line.rel, line.text,
                            espeak_args(voices[line.language], voice, LANGUAGE_SPEED.get(line.language, 1.0)),
                            tuple(SOX_FINISH)))
    return jobs


def file_sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 16), b""):
            h.update(chunk)
    return h.hexdigest()


def run(cmd, stdin=None):
    out = subprocess.run(cmd, input=stdin, capture_output=True, timeout=120)
    if out.returncode != 0:
        raise RuntimeError(f"{Path(cmd[0]).name} failed ({out.returncode}): "
                           f"{out.stderr.decode('utf-8', 'replace').strip()}")


def record(job, out_dir, espeak, sox):
    """Records one clip into a temporary folder beside it and renames it into place,
    so a broken run never leaves a half-written clip for the game to load."""
    final = out_dir / job.rel
    final.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix=TEMP_PREFIX, dir=out_dir) as tmp:
        raw = Path(tmp) / "raw.wav"
        done = Path(tmp) / "done.wav"
        run([espeak, *job.espeak_args, "-w", str(raw), "--stdin"], stdin=job.text.encode("utf-8"))
        # -R: sox seeds its dither and stamps no dates, so reruns give the same bytes.
        run([sox, "-R", "-q", str(raw), *SOX_FORMAT, "-t", "wav", str(done), *job.sox_effects])
        with wave.open(str(done), "rb") as w:
            if w.getnframes() == 0:
                raise RuntimeError(f"espeak-ng spoke nothing for {job.text!r}")
            seconds = w.getnframes() / w.getframerate()
        os.replace(done, final)
    return {"sha256": file_sha256(final), "seconds": round(seconds, 3)}


def load_manifest(path):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        files = data.get("files", {})
        return files if isinstance(files, dict) else {}
    except FileNotFoundError:
        return {}
    except (OSError, ValueError, AttributeError) as e:
        warn(f"{path}: unreadable manifest ({e}); recording everything again")
        return {}


def save_manifest(path, files):
    tmp = path.with_name(path.name + ".tmp")
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump({"script": SCRIPT_VERSION, "files": dict(sorted(files.items()))}, f,
                  indent=1, ensure_ascii=False)
        f.write("\n")
    os.replace(tmp, path)


def generate(table_dir, speakers, out_dir, jobs_count, verbose):
    started = time.monotonic()
    espeak = shutil.which("espeak-ng")
    if espeak is None:
        raise Fatal("espeak-ng not found on PATH; install the Debian package espeak-ng")
    sox = shutil.which("sox")
    if sox is None:
        raise Fatal("sox not found on PATH; install the Debian package sox")

    rows, files, read_problems = read_tables(table_dir)
    for p in check_rows(rows, files, read_problems, speakers):
        warn(p)
    languages = tuple(dict.fromkeys(LANGUAGES + tuple(lang for row in rows for lang in row.languages)))
    voices = pick_espeak_voices(espeak_languages(espeak), languages)
    check_variants(espeak)
    tools = {"espeak-ng": tool_version(espeak), "sox": tool_version(sox)}
    jobs = plan_jobs(plan_lines(rows, speakers), voices)

    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    for leftover in out_dir.glob(TEMP_PREFIX + "*"):  # from a run that was killed
        shutil.rmtree(leftover, ignore_errors=True)
    manifest_path = out_dir / MANIFEST
    old = load_manifest(manifest_path)

    new, todo = {}, []
    for job in jobs:
        h = job.inputs_hash(tools)
        entry = old.get(job.rel)
        path = out_dir / job.rel
        if (isinstance(entry, dict) and entry.get("inputs") == h and path.is_file()
                and entry.get("sha256") == file_sha256(path)):
            new[job.rel] = entry
        else:
            todo.append((job, h))

    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs_count)) as pool:
        futures = {pool.submit(record, job, out_dir, espeak, sox): (job, h) for job, h in todo}
        for fut in concurrent.futures.as_completed(futures):
            job, h = futures[fut]
            try:
                new[job.rel] = {"inputs": h, **fut.result()}
                if verbose:
                    print(f"voices: recorded {job.rel}")
            except Exception as e:  # one bad line must not lose the others
                failures.append(f"{job.rel}: {e}")

    for rel, entry in sorted(new.items()):
        if not rel.startswith("FX/") and entry.get("seconds", 0) > BUBBLE_SECONDS:
            warn(f"{rel} lasts {entry['seconds']} s, longer than the {BUBBLE_SECONDS:g} s the "
                 "bubble shows; shorten the line")

    removed = 0
    wanted = {job.rel for job in jobs}
    root = out_dir.resolve()
    for rel in old:
        if rel not in wanted:
            stale = (out_dir / rel).resolve()
            # The manifest is only ours to trust inside our own folder.
            if stale.suffix == ".wav" and root in stale.parents and stale.is_file():
                stale.unlink()
                removed += 1
    save_manifest(manifest_path, new)

    elapsed = time.monotonic() - started
    print(f"voices: {len(jobs)} clips, {len(todo) - len(failures)} recorded, "
          f"{len(jobs) - len(todo)} unchanged, {removed} removed, {len(failures)} failed "
          f"({elapsed:.1f} s)")
    for f in failures:
        print(f"voices: error: {f}", file=sys.stderr)
    return 1 if failures else 0


def warn(message):
    print(f"voices: warning: {message}", file=sys.stderr)


def default_jobs():
    """As many clips at once as the build was given jobs (JOBS), else one per core."""
    try:
        n = int(os.environ.get("JOBS", ""))
        if n > 0:
            return n
    except ValueError:
        pass
    return os.cpu_count() or 1


def main(argv=None):
    ap = argparse.ArgumentParser(description="Record the dialogue voices from the text table.")
    ap.add_argument("--table-dir", required=True, help="folder holding the *.csv text tables")
    ap.add_argument("--out", help="voices folder to write (AudioFiles/voices)")
    ap.add_argument("--speakers", help=f"speaker data (default: {SPEAKERS_FILE} in the table folder)")
    ap.add_argument("-j", "--jobs", type=int, default=default_jobs(), metavar="N",
                    help="clips recorded at once (default: $JOBS, else one per core)")
    ap.add_argument("--check", action="store_true",
                    help="validate the table only; exit 1 listing the problems")
    ap.add_argument("--list-outputs", action="store_true",
                    help="print the path of every clip a run writes, relative to --out, one a line")
    ap.add_argument("-v", "--verbose", action="store_true", help="name every clip recorded")
    args = ap.parse_args(argv)

    try:
        speakers = load_speakers(args.speakers or Path(args.table_dir) / SPEAKERS_FILE)
        if args.list_outputs:
            rows, _, _ = read_tables(args.table_dir)
            for line in plan_lines(rows, speakers, quiet=True):
                print(line.rel)
            return 0
        if args.check:
            rows, files, read_problems = read_tables(args.table_dir)
            problems = check_rows(rows, files, read_problems, speakers)
            for p in problems:
                print(f"voices: {p}", file=sys.stderr)
            if problems:
                print(f"voices: the table has {len(problems)} problem(s)", file=sys.stderr)
                return 1
            print(f"voices: table ok ({len(rows)} rows)")
            return 0
        if not args.out:
            ap.error("--out is required unless --check is given")
        return generate(args.table_dir, speakers, args.out, args.jobs, args.verbose)
    except Fatal as e:
        print(f"voices: error: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
