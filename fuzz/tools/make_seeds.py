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


# An object of many members, as text: JSON readers must stay linear in them (a reader that compares
# each new key with every earlier one is quadratic). `head` and `tail` are members written before and
# after, so a repeated key can be placed last.
MANY = 4000


def many_members(count=MANY, head="", tail="", value=lambda i: str(i)):
    members = ",".join(f'"m{i}":{value(i)}' for i in range(count))
    return ("{" + ",".join(p for p in (head, members, tail) if p) + "}").encode()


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
record_inputs += [many_members(head=compact(d)[1:-1].decode()) for d in value_docs[:1] if isinstance(d, dict)]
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
# The backend's operations carry each preset part as a record of its own.
backend_preset = {"trackUpdateAction": "preset",
                  "sound": {"trackUpdateAction": "sound", "value": "Female Vocal"},
                  "soundSubtype": {"trackUpdateAction": "soundSubtype", "value": "soft"},
                  "adjective": {"trackUpdateAction": "adjective", "value": "warm"}}
factory_inputs += [compact(d) for d in [
    {"operationType": "track", "action": "create", "preset": backend_preset, "name": "Vox", "type": "AudioTrack"},
    {"operationType": "track", "action": "update", "preset": backend_preset,
     "updateType": {"trackUpdateAction": "preset"}, "name": "Vox", "type": "AudioTrack"},
    {"operationType": "track", "action": "update", "preset": None, "updateType": backend_preset, "name": "Vox",
     "type": "AudioTrack"}]]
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
backend_many = [many_members(head=compact(d)[1:-1].decode()) for d in backend_docs[:2] if isinstance(d, dict) and d]
write_corpus("backend_replies", [compact(d) for d in backend_docs] + backend_many)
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
frames_many = [
    b'{"type":"rate_limits.updated","rate_limits":[' + many_members(tail='"name":"tokens"') + b"]}",
    many_members(head='"type":"error"', tail='"type":"input_audio_buffer.cleared"'),
]
write_corpus("realtime_frames", [compact(d) for d in frames] + frames_many)
frame_words = quoted_strings(["app/realtime/events/*.h", "app/realtime/events/*.cpp", "app/realtime/entities/*.h"])
write_dict("realtime_frames", [f'"{w}"' for w in frame_words if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_ .]*", w)]
           + ["true", "false", "null", "[", "]", "{", "}"])

# Session usage files: total file, record file, response and server-cost data, separated by 0x1E.
usage_words = quoted_strings(["tests/agents/usage/SessionUsageTest.cpp"])
usage_totals = raw_literals(["tests/agents/usage/SessionUsageTest.cpp"]) + ["{not json", ""]
usage_totals.append(json.dumps({
    "session_id": "rt-1", "start_time": "2024-03-05T13:07:09.123Z", "last_updated": "2024-03-05T13:08:10.456789Z",
    "total_calls": 2, "total_server_calls": 3, "total_server_cost": 0.02, "total_server_time": 1.5,
    "server_usage": {"total_tokens": 15, "input_tokens": 0, "output_tokens": 0, "prompt_tokens": 10,
                     "completion_tokens": 5},
    "usage": {"total_tokens": 153, "input_tokens": 101, "output_tokens": 52,
              "input_token_details": {"text_tokens": 1, "audio_tokens": 0, "cached_tokens": 1,
                                      "cached_tokens_details": {"text_tokens": 1, "audio_tokens": 0}},
              "output_token_details": {"text_tokens": 0, "audio_tokens": 0, "cached_tokens": 0,
                                       "cached_tokens_details": {"text_tokens": 0, "audio_tokens": 0}}},
    "last_operation": "2024-03-05T13:08:10.456Z",
    "memory_raw_timeline": [{"timestamp": "2024-03-05T13:07:00.000Z", "chars": 10, "approx_tokens": 3,
                             "history_count": 2}],
    "memory_projection_timeline": []}, indent=2))
usage_record = {"object": "realtime.response", "conversation_id": None, "id": "r1",
                "usage": {"input_tokens": 1}, "timestamp": "2024-03-05-14-07-09"}
usage_lists = [w for w in usage_words if w.strip()[:1] in ("[", "{")] + [
    "", "[\n" + json.dumps(usage_record, indent=2) + "]",
    "[\n" + json.dumps(usage_record, indent=2) + ",\n" + json.dumps(usage_record, indent=2) + "]"]
usage_responses = [
    {"id": "r1", "object": "realtime.response", "status": "completed", "output": [],
     "usage": {"total_tokens": 999, "input_tokens": 100, "output_tokens": 50,
               "input_token_details": {"text_tokens": 1, "audio_tokens": 2, "cached_tokens": 1,
                                       "cached_tokens_details": {"text_tokens": 1, "audio_tokens": 0}},
               "output_token_details": {"text_tokens": 3, "audio_tokens": 4}}},
    {"id": "r2", "object": "realtime.response", "usage": {"input_tokens": 7}},
    {"id": "r3", "usage": "not a map"},
]
usage_servers = [
    {"tool_name": "serverCommand", "cost": 0.02, "time": 1.5, "operation_count": 3,
     "usage": {"prompt_tokens": 10, "total_tokens": 15}},
    {"tool_name": "serverCommand", "cost": 0.0, "time": 0.0, "usage": "not a map"},
    {},
]
usage_inputs = []
for i, total in enumerate(usage_totals):
    usage_inputs.append(SEP.join([total.encode(), usage_lists[i % len(usage_lists)].encode(),
                                  compact(usage_responses[i % len(usage_responses)]),
                                  compact(usage_servers[i % len(usage_servers)])]))
for i, text in enumerate(usage_lists):
    usage_inputs.append(SEP.join([b"", text.encode(), compact(usage_responses[i % len(usage_responses)]), b"{}"]))
write_corpus("usage_files", usage_inputs)
usage_keys = quoted_strings(["app/agents/usage/UsageRecords.h", "app/agents/usage/UsageRecords.cpp"])
write_dict("usage_files", [f'"{w}"' for w in usage_keys if re.fullmatch(r"[a-z_]+", w)]
           + ["\x1e", "[", "]", "{", "}", ",", ":", "true", "false", "null", "[]", "[ ]", "\n", "1e300",
              "9223372036854775807", "-9223372036854775808", "18446744073709551615", "4.9",
              '"2024-03-05T14:07:09.123Z"', '"2024-03-05T14:07:09"', '"9999-12-31T23:59:59.999Z"',
              '"0001-01-01T00:00:00Z"', '"2024-03-05T14:07:09+02:00"', "T", "Z", "+14:00", ".123456"])

# Account service replies: the call's byte (0 sign-in, 1 look-up, 2 update, 3 refresh, 4 refusal),
# then the reply in the shapes the emulator and the service send.
account_signin = {"kind": "identitytoolkit#VerifyPasswordResponse", "localId": "uid-1", "email": "ada@example.com",
                  "displayName": "", "idToken": "id-token-0", "registered": True, "refreshToken": "refresh-token-0",
                  "expiresIn": "3600"}
account_lookup = {"kind": "identitytoolkit#GetAccountInfoResponse",
                  "users": [{"localId": "uid-1", "email": "ada@example.com", "displayName": "Ada",
                             "emailVerified": False, "createdAt": "1700000000000"}]}
account_update = {"localId": "uid-1", "displayName": "Ada", "idToken": "id-token-1", "refreshToken": "refresh-token-1",
                  "expiresIn": 3600}
account_refresh = {"access_token": "id-token-1", "expires_in": "3600", "token_type": "Bearer",
                   "refresh_token": "refresh-token-1", "id_token": "id-token-1", "user_id": "uid-1",
                   "project_id": "demo-tandrel"}
account_inputs = [bytes([0]) + compact(account_signin), bytes([1]) + compact(account_lookup),
                  bytes([2]) + compact(account_update), bytes([2]) + compact({"localId": "uid-1"}),
                  bytes([3]) + compact(account_refresh), bytes([1]) + compact({"users": []})]
server_messages = re.findall(r'\{"([A-Z_]+)", "[a-z-]+"\}', read("app/core/account/AuthServiceError.cpp"))
server_messages += [m for m in quoted_strings(["tests/core/account/AuthErrorsTest.cpp"]) if re.match(r"[A-Z_]{3,}", m)]
for message in dict.fromkeys(server_messages):
    account_inputs.append(bytes([4]) + compact({"error": {"code": 400, "message": message,
                                                          "errors": [{"message": message, "domain": "global",
                                                                      "reason": "invalid"}]}}))
account_inputs += [bytes([4]) + b"", bytes([4]) + b"Bad Request", bytes([4]) + compact({"error": "invalid_grant"})]
write_corpus("account_replies", account_inputs)
write_dict("account_replies", [f'"{k}"' for k in list(account_signin) + list(account_refresh)
                               + ["users", "error", "message", "code", "errors"]]
           + [f'"{m}"' for m in server_messages]
           + ["\x00", "\x01", "\x02", "\x03", "\x04", " : ", "true", "false", "null", "[", "]", "{", "}",
              '"3600"', "3600", "-1", '"-1"', "9223372036854775807", "18446744073709551615", '"99999999999"'])

# SDP answers: the status byte (0: 200, 1: 201, above 127 with a small cap), then the answer.
sdp_head = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
sdp_answers = [
    sdp_head + "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\n",
    sdp_head,
    "v=0\r\no=- 4227147428 1719357865 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
    "a=group:BUNDLE 0 1\r\na=msid-semantic:WMS *\r\na=fingerprint:sha-256 "
    "5B:D3:8E:66:AF:2C:1A:3F:90:11:2B:4C:5D:6E:7F:80:91:A2:B3:C4:D5:E6:F7:08:19:2A:3B:4C:5D:6E:7F:80\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\na=ice-ufrag:abcd\r\na=ice-pwd:0123456789abcdef01234567\r\n"
    "a=rtcp-mux\r\na=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1;usedtx=1\r\na=sendrecv\r\n"
    "a=setup:active\r\na=candidate:1 1 udp 2130706431 127.0.0.1 3478 typ host\r\n"
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=mid:1\r\na=sctp-port:5000\r\n",
    "this is not a session description",
    "{\"error\":\"bad offer\"}",
]
sdp_inputs = [bytes([status]) + answer.encode() for answer in sdp_answers for status in (0, 1)]
sdp_inputs.append(bytes([3]) + sdp_answers[0].encode())
sdp_inputs.append(bytes([128]) + sdp_answers[2].encode())
write_corpus("sdp_answers", sdp_inputs)
write_dict("sdp_answers", ["v=0", "o=", "s=", "t=", "c=", "m=", "a=", "b=", "i=", "u=", "e=", "p=", "r=", "z=", "k=",
                           "\r\n", "\n", "m=audio 9 UDP/TLS/RTP/SAVPF 111", "c=IN IP4 0.0.0.0", "IN IP6 ::1",
                           "a=rtpmap:111 opus/48000/2", "a=mid:0", "a=group:BUNDLE", "a=setup:active",
                           "a=fingerprint:sha-256 ", "a=ice-ufrag:", "a=ice-pwd:", "a=candidate:",
                           "a=sendrecv", "a=rtcp-mux", "webrtc-datachannel", "a=sctp-port:", " ", ":", "/",
                           "a=fmtp:111 ", "usedtx=1", "useinbandfec=1", ";", "a=bundle-only", "m=audio 0 "])

# Retry-After values (RFC 9110): delay-seconds or an HTTP-date.
write_corpus("retry_after", [b"120", b"0", b" 7 ", b"-1", b"Wed, 21 Oct 2015 07:28:00 GMT",
                             b"Fri, 31 Dec 2100 23:59:59 GMT", b"soon", b"99999999999999999999", b"",
                             b"Fri, 31 Dec 9999 23:59:59 GMT", b"9223372036854775807"])
write_dict("retry_after", ["GMT", "+0000", ", ", ":", " ", "-", "Mon", "Dec", "9223372036854775807"])

# Crash files: one the writer left when a process died, the same cut short, an empty one, and one
# whose scope has many members.
written_crash = open(os.path.join(ROOT, "tests/core/crash/fixtures/terminate.crash"), "rb").read()
scope_many = many_members(head='"release":"tandrel@fuzz"', tail='"user_id":"uid-1","release":"tandrel@last"')
crash_many = re.sub(rb"(?m)^scope .*$", lambda _: b"scope " + scope_many, written_crash)
write_corpus("crash_files", [written_crash, written_crash[:len(written_crash) // 2], b"", crash_many])
write_dict("crash_files", ["TANDREL-CRASH 1\n", "\nid ", "\ntime ", "\nscope ", "\nmechanism ", "\ntype ", "\nvalue ",
                           "\nframe ", "0x", " ", "\n", "0123456789abcdef0123456789abcdef", "9223372036854775807",
                           "-9223372036854775808", "18446744073709551615", '{"release":""}', '"user_id"',
                           '"user_email"', '"environment"', '"server_name"', "{", "}", "[", "]", "null",
                           "signal", "terminate", "SIGSEGV", "Bearer ", "password=", "eyJ"])

# Backend error bodies: the road's byte (0 server command, 1 account refusal), then the body.
error_bodies = [compact(d) for d in json_literals(["tests/api/client/YoxApiServiceTest.cpp",
                                                     "tests/api/routes/YoxApiTest.cpp"])]
error_bodies += [b"oops, not json", b"", b"<html><body>Bad Gateway</body></html>", b"{\"detail\":\"\xff\xfe\"}",
                 b"[" * 65 + b"]" * 65, compact({"detail": [{"loc": ["body", "prompt"], "msg": "field required",
                                                           "type": "value_error.missing"}]})]
refusal_bodies = [data[1:] for data in account_inputs if data[:1] == bytes([4])]
write_corpus("backend_errors", [bytes([0]) + b for b in error_bodies] + [bytes([1]) + b for b in refusal_bodies])
write_dict("backend_errors", ['"detail"', '"error"', '"message"', '"code"', '"errors"', " : ", "\x00", "\x01",
                              "true", "false", "null", "[", "]", "{", "}", "\\u0000", "\\ud800"]
           + [f'"{m}"' for m in server_messages])

# Chat store rows: eight values separated by 0x1E ('n' NULL, 'i' and eight bytes an integer, else text).
def row(*values):
    return SEP.join(values)


def integer(value):
    return b"i" + (value & (2**64 - 1)).to_bytes(8, "little")


write_corpus("chat_rows", [
    row(b"m1", b"Make a track", b"s1", b"Song", b"TBD", b"user", b"text", integer(1700000000)),
    row(b"m2", b"Done", b"n", b"n", b"n", b"assistant", b"voice", integer(0)),
    row(b"m3", b"x", b"s1", b"n", b"n", b"system", b"text", integer(99999999999999999)),
    row(b"m4", b"x", b"n", b"n", b"n", b"user", b"text", integer(-9223372036854775808)),
    row(b"n", b"n", b"n", b"n", b"n", b"n", b"n", b"n"),
    row(b"m5", integer(7), b"s1", b"n", b"n", b"User", b"TEXT", b"1700000000"),
])
write_dict("chat_rows", ["\x1e", "n", "i", "user", "assistant", "text", "voice", "\x00\x00\x00\x00\x00\x00\x00"])

# Configuration documents: 0 the local file, 1 the remote document (entries by version).
config_docs = [d for d in json_literals(["tests/core/config/*.cpp"]) if isinstance(d, dict)]
config_inputs = [bytes([0]) + compact(d) for d in config_docs]
config_inputs += [bytes([1]) + compact({"1.0.0": d, "default": d}) for d in config_docs[:4]]
config_inputs += [bytes([1]) + compact(d) for d in config_docs if "default" in d]
config_inputs += [bytes([0]) + b"{not json", bytes([1]) + b"[]"]
config_inputs += [bytes([0]) + many_members(tail='"logLevel":"debug"'),
                  bytes([1]) + many_members(head='"default":{}', tail='"1.0.0":{"logLevel":"info"}', value=lambda i: "{}")]
write_corpus("config_documents", config_inputs)
config_words = quoted_strings(["app/core/config/AppConfig.h"])
write_dict("config_documents", [f'"{w}"' for w in config_words if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", w)]
           + ['"default"', '"1.0.0"', "\x00", "\x01", "true", "false", "null", "[", "]", "{", "}", '"DEBUG"'])

# The preferences file.
write_corpus("preferences_file", [compact({"selectedMicrophone": "Built-in", "theme": "dark"}), b"{}", b"",
                                  b"[1,2]", b"{\"selectedMicrophone\": 3}", b"{\"a\":\"\\u00e9\"}",
                                  many_members(tail='"m7":"last"', value=lambda i: f'"v{i}"')])
write_dict("preferences_file", ['"selectedMicrophone"', '"fuzz"', "{", "}", ":", ",", "null", "\\u0000"])

# effects.json beside a track preset.
write_corpus("preset_files", [compact(["Reverb", "Delay"]), compact(["reverb plate"]), compact([]),
                              compact(["../Secret", "../../Secret", "/etc/passwd", "Reverb/../Delay"]),
                              compact({"effects": ["Reverb"]}), compact(["Reverb", 3]), b"not json"])
write_dict("preset_files", ['"Reverb"', '"Delay"', '"reverb plate"', '"Secret"', '"../"', '"/"', '".ptxp"',
                            "[", "]", ",", "\\u0000"])

# AppleScript output.
write_corpus("applescript_output", [b"120", b"120.5\n", b" 98.000 ", b"1e400", b"nan", b"-0", b"a", b"J\n",
                                    b"  c  ", b"k", b""])
write_dict("applescript_output", ["inf", "nan", "e", ".", "-", "+", " ", "\n", "\r", "\t"]
           + list("abcdefghijABCDEFGHIJ"))

# Tool arguments: the tool's byte, then the model's arguments text.
tool_args = [d for d in json_literals(["tests/tools/*/*.cpp"]) if isinstance(d, dict)]
write_corpus("tool_arguments", [bytes([i % 256]) + compact(d) for i, d in enumerate(tool_args)]
             + [bytes([i]) + b"{}" for i in range(0, 256, 7)] + [bytes([3]) + b"not json"])
tool_words = quoted_strings(["app/tools/*/*.cpp"])
write_dict("tool_arguments", [f'"{w}"' for w in tool_words if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", w)]
           + ["true", "false", "null", "[", "]", "{", "}", "-1", "1e300", "9223372036854775807", '"../"'])

# Instruction files.
write_corpus("instruction_files", [b"You are the track agent.\n", "Réponds en français. 🎚️".encode(), b"",
                                   b"\xff\xfe", b"\xed\xa0\x80", b"\xc0\xaf", b"x" * 4096])
write_dict("instruction_files", ["é", "🎚", "\n", "# "])

# The bytes a test peer has buffered: heads in CRLF or bare LF, HTTP/1.0 and 1.1, connection
# options, a body or a next request behind, and heads cut short.
heads = [b"GET /session HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         b"POST /message HTTP/1.1\r\nContent-Length: 3\r\nConnection: keep-alive, Close\r\n\r\n{}\n",
         b"GET / HTTP/1.0\r\n\r\nGET / HTTP/1.1\r\n\r\n",
         b"GET / HTTP/1.0\nConnection: keep-alive\n\n",
         b"GET /v1/realtime HTTP/1.1\nUpgrade: websocket\r\nConnection: Upgrade\n\r\n",
         b"POST /api/1/envelope/ HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
         b"GET / HTTP/1.1\r\n folded: x\r\n\r\n", b"\n\n", b"\r\n\r\n", b"GET / HTTP/1.1\r\nHost: x\r\n"]
write_corpus("request_heads", heads)
write_dict("request_heads", ["\r\n", "\n", "\r\n\r\n", "\n\n", "HTTP/1.1", "HTTP/1.0", "GET ", "POST ", " / ",
                             "Connection: ", "close", "keep-alive", ", ", "Content-Length: ", "Transfer-Encoding: ",
                             "chunked", "Upgrade: ", "websocket", ":", " ", "\t"])
