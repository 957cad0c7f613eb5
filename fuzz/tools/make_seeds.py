#!/usr/bin/env python3
"""Writes the committed seed corpora and dictionaries from the test fixtures and the sources.

Run from anywhere; it rewrites fuzz/corpus/<target>/seed-* and fuzz/dict/*.dict. Found inputs that
libFuzzer adds to a corpus are left alone."""

import glob
import hashlib
import json
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FUZZ = os.path.join(ROOT, "fuzz")
SEP = b"\x1e"


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def raw_literals(paths):
    out = []
    for pattern in paths:
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            out += re.findall(r'R"\((.*?)\)"', open(path, encoding="utf-8").read(), re.S)
    return out


def json_literals(paths):
    docs = []
    for text in raw_literals(paths):
        try:
            docs.append(json.loads(text))
        except ValueError:
            pass
    return docs


def compact(doc):
    return json.dumps(doc, ensure_ascii=False, separators=(",", ":")).encode()


def write_corpus(target, inputs):
    folder = os.path.join(FUZZ, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for old in glob.glob(os.path.join(folder, "seed-*")):
        os.remove(old)
    for data in dict.fromkeys(inputs):  # unique, in order
        name = "seed-" + hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    print(f"{target}: {len(set(inputs))} seeds")


def write_dict(target, words):
    lines = [f"# Tokens for the {target} fuzzer; written by fuzz/tools/make_seeds.py."]
    for word in sorted(set(w for w in words if w and len(w) <= 64)):
        escaped = "".join(c if 32 <= ord(c) < 127 and c not in '"\\' else
                          "".join(f"\\x{b:02X}" for b in c.encode()) for c in word)
        lines.append(f'"{escaped}"')
    os.makedirs(os.path.join(FUZZ, "dict"), exist_ok=True)
    with open(os.path.join(FUZZ, "dict", target + ".dict"), "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def quoted_strings(paths):
    words = []
    for pattern in paths:
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            words += re.findall(r'"((?:[^"\\\n]|\\.){1,64})"', open(path, encoding="utf-8").read())
    return [w.encode().decode("unicode_escape", errors="ignore") if "\\" in w else w for w in words]


# ---- locations: the kind byte, then the text ----
location_texts = [t for t in quoted_strings(["tests/daw/values/TimelineLocationTest.cpp",
                                              "tests/daw/values/TimelineSelectionTest.cpp"])
                  if re.fullmatch(r"[-+0-9 |:.x]+", t)]
location_maps = [d for d in json_literals(["tests/daw/values/TimelineLocationTest.cpp"]) if isinstance(d, dict)]
location_inputs = []
for text in location_texts:
    for kind in (0, 1, 2):
        location_inputs.append(bytes([kind]) + text.encode())
location_inputs += [bytes([0]) + compact(d) for d in location_maps]
location_inputs += [bytes([1]) + b"17|3|480\n1|1|0", bytes([0]) + b"1:02.500\n0:-5.300",
                    bytes([2]) + b"48000\n-9223372036854775808", bytes([3]) + b"00:00:01:00"]
write_corpus("location", location_inputs)
write_dict("location", ["|", ":", ".", "-", "+", " ", "\n", "0", "000", "59", "999", "1000",
                        "9223372036854775807", "-9223372036854775808", "153722867280913",
                        '"type"', '"bar"', '"beat"', '"tick"', '"minutes"', '"seconds"', '"milliseconds"',
                        '"sample"', '"barsBeats"', '"minutesSeconds"', '"samples"', "{", "}", ","])

# ---- records: JSON documents ----
value_docs = json_literals(["tests/daw/values/*.cpp", "tests/protools/facade/ProToolsConversionsTest.cpp"])
answer_docs = json_literals(["tests/protools/*/*.cpp"])
record_inputs = [compact(d) for d in value_docs]
for doc in answer_docs:
    # The items of PTSL's lists are records on their own.
    if isinstance(doc, dict):
        for value in doc.values():
            if isinstance(value, list) and value and isinstance(value[0], dict):
                record_inputs.append(compact(value))
write_corpus("records", record_inputs)
record_words = quoted_strings(["app/daw/values/*.h", "app/daw/values/*.cpp", "app/protools/facade/ProToolsTrackUtils.cpp"])
write_dict("records", [f'"{w}"' for w in record_words if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_ .]*", w)]
           + ["true", "false", "null", "[", "]", "{", "}", ":", ","])

# ---- factory: operation maps ----
fixtures = json.loads(read("tests/daw/integration/fixtures/operation_maps.json"))
factory_inputs = [compact(case["operation"]) for case in fixtures if "operation" in case]
factory_inputs += [compact(d) for d in json_literals(["tests/protools/facade/ProToolsFacadeOperationsTest.cpp",
                                                      "tests/daw/integration/*.cpp"])
                   if isinstance(d, dict) and "operationType" in d]
write_corpus("factory", factory_inputs)
factory_words = quoted_strings(["app/daw/integration/CommandFactory.cpp", "app/daw/values/*.h"])
write_dict("factory", [f'"{w}"' for w in factory_words if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_ .]*", w)]
           + ["true", "false", "null", "[", "]", "{", "}", ":", ",", "0.5", "-1"])

# ---- PTSL answers: operation byte, then answers ----
# The facade operations in the target's order, with the keys that mark an answer as theirs.
OPS = {
    "registerConnection": 0, "isHostReady": 1, "getSessionName": 2, "getSessionPath": 3,
    "getSessionAudioFormat": 4, "getSessionSampleRate": 5, "getSessionBitDepth": 6,
    "getFileLocations": 7, "getTransportState": 8, "getPlaybackMode": 9, "getRecordMode": 10,
    "getMarkers": 11, "getTracks": 12, "getClipList": 13, "getEditMode": 14, "getEditTool": 15,
    "getEditModeOptions": 16, "setEditModeOption": 17, "getMonitorOutputPath": 18, "muteTracks": 19,
    "bounceTrack": 20,
}
SELECTION_OPS = list(range(21, 36))
KEYS = {
    "is_host_ready": ["isHostReady"], "session_name": ["getSessionName"], "session_path": ["getSessionPath"],
    "current_setting": ["getSessionAudioFormat", "getSessionSampleRate", "getSessionBitDepth",
                        "getTransportState", "getRecordMode"],
    "sample_rate": ["getSessionSampleRate"], "current_settings": ["getPlaybackMode"],
    "file_locations": ["getFileLocations"], "memory_locations": ["getMarkers"], "track_list": ["getTracks"],
    "clip_list": ["getClipList"], "edit_mode": ["getEditMode"], "edit_tool": ["getEditTool"],
    "edit_mode_options": ["getEditModeOptions", "setEditModeOption"], "monitor_path": ["getMonitorOutputPath"],
    "file_paths": ["bounceTrack"],
}
DONE = b"3|100|||"


def answer(body, status=3, task=b"", error=b""):
    return str(status).encode() + b"|100|" + task + b"|" + error + b"|" + body


ptsl_inputs = []
track_lists = []
for doc in answer_docs:
    if not isinstance(doc, dict):
        continue
    body = compact(doc)
    if "track_list" in doc:
        track_lists.append(body)
    ops = {OPS[name] for key in doc for name in KEYS.get(key, [])}
    if "in_time" in doc or "play_start_marker_time" in doc:
        ops |= set(SELECTION_OPS)
    for op in sorted(ops):
        ptsl_inputs.append(bytes([op]) + answer(body))
    if "command_error_type" in doc:
        ptsl_inputs.append(bytes([OPS["getTracks"]]) + answer(b"", status=4, error=body))
for tracks in track_lists[:3]:
    ptsl_inputs.append(bytes([OPS["bounceTrack"]]) + DONE + SEP + answer(tracks) + SEP
                       + answer(b'{"file_paths":["/tmp/bounce.wav"]}'))
# A task that needs polling, and the odd records the bridge must survive.
ptsl_inputs += [
    bytes([OPS["getSessionName"]]) + answer(b"", status=2, task=b"task-1") + SEP + b"2|50|task-1||" + SEP
    + answer(b'{"session_name":"Song"}'),
    bytes([OPS["getTracks"]]) + b"!",
    bytes([OPS["getTracks"]]) + b"99|100|||{}",
    bytes([OPS["getSessionName"]]) + answer(b"", status=1),
]
write_corpus("ptsl_answers", ptsl_inputs)
ptsl_words = quoted_strings(["app/protools/facade/*.cpp", "app/protools/ptsl/PtslEnums.h",
                             "app/protools/ptsl/PtslEditEnums.h"])
write_dict("ptsl_answers", [f'"{w}"' for w in ptsl_words if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_ .]*", w)]
           + ["\x1e", "3|100|||", "2|0|t||", "4|0|||", "-1|0|||", "!", "true", "false", "null", "[", "]", "{", "}"])

# Backend replies: the model fixtures, the JSON written in the client and entity tests.
backend_docs = json_literals(["tests/api/entity/*.cpp", "tests/api/routes/*.cpp", "tests/api/models/*.cpp",
                              "tests/api/client/*.cpp"])
backend_docs += [json.loads(read(path)) for path in sorted(glob.glob(os.path.join(ROOT, "tests/api/models/fixtures/*.json")))]
write_corpus("backend_replies", [compact(d) for d in backend_docs])
backend_words = quoted_strings(["app/api/entity/*.h", "app/api/models/*.h"])
write_dict("backend_replies", [f'"{w}"' for w in backend_words if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_ .]*", w)]
           + ["true", "false", "null", "[", "]", "{", "}", "1e300", "2.0", "\"NaN\"", "\"INF\""])

# The server-command road reads the same replies, then the operations' nested maps and lists.
write_corpus("server_command_context", [compact(d) for d in backend_docs])
write_dict("server_command_context", [f'"{w}"' for w in backend_words if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_ .]*", w)]
           + ["true", "false", "null", "[", "]", "{", "}", "\"preset\"", "\"updateType\"", "\"operationType\""])

# Realtime frames: one seed per event of the fixture, and the frames the tests send.
frames = json.loads(read(os.path.join(ROOT, "tests/realtime/events/fixtures/server_events.json")))
frames += [d for d in json_literals(["tests/realtime/events/*.cpp"]) if isinstance(d, dict)]
write_corpus("realtime_frames", [compact(d) for d in frames])
frame_words = quoted_strings(["app/realtime/events/*.h", "app/realtime/events/*.cpp", "app/realtime/entities/*.h"])
write_dict("realtime_frames", [f'"{w}"' for w in frame_words if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_ .]*", w)]
           + ["true", "false", "null", "[", "]", "{", "}"])
