#!/usr/bin/env python3
"""Where the bytes of Stub.exe come from: reads the linker map written
beside it (Stub.map) and the stripped image, groups every input section by
the object it came from (zlib, C/C++ runtime, Win32 imports, resources and
each source folder of ours), and writes a Markdown table.

    python3 bench/size_breakdown.py --build build            # i686, writes bench/results/size.md
    python3 bench/size_breakdown.py --map build/win/Stub.map --exe build/win/Stub.exe --objects
"""
import argparse
import datetime
import os
import re
import struct
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Import libraries of Windows DLLs: their members are thunks and table entries.
DLL_IMPORT_LIBS = {
    "kernel32", "user32", "gdi32", "comctl32", "shell32", "ole32", "oleaut32", "advapi32",
    "comdlg32", "winspool", "uuid", "wininet", "version", "shlwapi",
}
RUNTIME_LIBS = {"stdc++", "supc++", "gcc", "gcc_eh", "mingw32", "mingwex", "moldname", "msvcrt",
                "pthread", "winpthread"}

INPUT_LINE = re.compile(r"^ (\S+)?\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)\s+(\S.*)$")
OUTPUT_LINE = re.compile(r"^(\.\S+)\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)")


def parse_map(path):
    """Yields (output section, input section, size, object file) for every
    input section kept in the image."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    try:
        start = lines.index("Linker script and memory map")
    except ValueError:
        sys.exit(f"{path}: no memory map in this file")
    output = None
    pending = None  # an input section name whose numbers are on the next line
    for line in lines[start + 1:]:
        m = OUTPUT_LINE.match(line)
        if m:
            output, pending = m.group(1), None
            continue
        if line.startswith(" *fill*"):
            continue
        if re.match(r"^ \S+$", line) and not line.startswith(" *"):
            pending = line.strip()
            continue
        m = INPUT_LINE.match(line)
        if m and output:
            name = m.group(1) or pending
            pending = None
            size = int(m.group(3), 16)
            if name and size and not name.startswith("*"):
                yield output, name, size, m.group(4).strip()
        elif line.strip() and not line.startswith("  "):
            pending = None


def pe_sections(path):
    """The image's headers size and each section's raw (file) size."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    headers = struct.unpack_from("<I", data, pe + 24 + 60)[0]
    table = pe + 24 + optional
    sections = {}
    for i in range(count):
        raw = data[table + 40 * i:table + 40 * i + 40]
        name = raw[:8].rstrip(b"\0").decode("ascii", "replace")
        virtual, _, raw_size = struct.unpack_from("<III", raw, 8)
        sections[name] = (virtual, raw_size)
    return len(data), headers, sections


def source_folders():
    """Object base name -> src/ folder, from the tree as it is now."""
    folders = {}
    for folder, _, files in os.walk(os.path.join(ROOT, "src")):
        for name in files:
            if name.endswith((".cpp", ".c", ".rc")):
                rel = os.path.relpath(folder, ROOT).replace(os.sep, "/")
                folders.setdefault(name, rel)
    return folders


def group_of(output, obj, section, folders):
    """The row an object file's section belongs to."""
    m = re.search(r"([^/()]+)\.a\(([^)]+)\)$", obj)
    member = m.group(2) if m else os.path.basename(obj)
    library = m.group(1)[3:] if m and m.group(1).startswith("lib") else None
    if output == ".reloc":
        return "base relocations (.reloc)"
    if not m and not obj.endswith((".o", ".obj", ".res")):
        return "linker-made"
    if section.startswith(".idata") or library in DLL_IMPORT_LIBS:
        return "Win32 imports (tables and thunks)"
    if library in ("z", "zelkor_zlib") or "zlib" in obj:
        return "zlib"
    if "LzmaDec" in member:
        return "LZMA decoder (lzma-dev's LzmaDec.c)"
    if library in RUNTIME_LIBS:
        if library == "msvcrt" and "defs" in member:
            return "Win32 imports (tables and thunks)"
        return f"runtime: lib{library}"
    if member.endswith(".res") or section.startswith(".rsrc"):
        return "resources (icon, manifest, version)"
    source = re.sub(r"\.(obj|o)$", "", member)
    if source == "cxx_runtime_win.cpp":
        return "runtime: ours (src/stub/cxx_runtime_win.cpp: std::string, new, delete, 64-bit division)"
    folder = folders.get(source)
    if folder:
        return folder + "/"
    return "other: " + member


def breakdown(map_path, exe_path):
    folders = source_folders()
    groups = defaultdict(lambda: defaultdict(int))
    objects = defaultdict(int)
    placed = defaultdict(int)
    for output, section, size, obj in parse_map(map_path):
        name = output[:8]
        group = group_of(output, obj, section, folders)
        # Code or data by the input section: the i686 link puts read-only
        # data into the .text output section.
        groups[group][(name, section.startswith(".text"))] += size
        objects[(group, obj)] += size
        placed[name] += size
    file_size, headers, sections = pe_sections(exe_path)
    # What the map does not place: linker-made contents (.reloc) and the
    # padding of each section to the file alignment.
    padding = 0
    made = 0
    for name, (virtual, raw) in sections.items():
        if placed.get(name, 0) == 0:
            made += raw
        else:
            padding += raw - min(raw, placed[name])
    # Sections placed but not stored: uninitialised data, discarded debug info.
    kept = {name for name, (_, raw) in sections.items() if raw}
    for group in groups.values():
        for key in list(group):
            if key[0] not in kept:
                del group[key]
    return file_size, headers, sections, groups, objects, padding, made


def table(file_size, headers, sections, groups, padding, made):
    rows = []
    for group, per in groups.items():
        code = sum(v for (_, is_code), v in per.items() if is_code)
        data = sum(v for (_, is_code), v in per.items() if not is_code)
        if code + data:
            rows.append((group, code, data))
    rows.sort(key=lambda r: -(r[1] + r[2]))
    out = ["| Part | Code | Data | Total | Share |", "|---|---:|---:|---:|---:|"]
    for group, code, data in rows:
        total = code + data
        out.append(f"| {group} | {code:,} | {data:,} | {total:,} | {100 * total / file_size:.1f} % |")
    out.append(f"| PE headers | | {headers:,} | {headers:,} | {100 * headers / file_size:.1f} % |")
    if made:
        out.append(f"| sections the map does not place | | {made:,} | {made:,} | {100 * made / file_size:.1f} % |")
    out.append(f"| padding to the file alignment | | {padding:,} | {padding:,} | "
               f"{100 * padding / file_size:.1f} % |")
    out.append(f"| **Stub.exe** | | | **{file_size:,}** | 100 % |")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--map")
    ap.add_argument("--exe")
    ap.add_argument("--out", help="Markdown file (default bench/results/size.md)")
    ap.add_argument("--objects", action="store_true", help="also print every object's bytes")
    ap.add_argument("--readme", action="store_true",
                    help="also put the table between the size markers of README.md")
    args = ap.parse_args()
    exe = args.exe or os.path.join(args.build, "win", "Stub.exe")
    map_path = args.map or os.path.splitext(exe)[0] + ".map"
    if not (os.path.exists(exe) and os.path.exists(map_path)):
        sys.exit(f"size breakdown: {exe} or {map_path} missing (make build first)")
    file_size, headers, sections, groups, objects, padding, made = breakdown(map_path, exe)
    lines = table(file_size, headers, sections, groups, padding, made)
    stamp = datetime.datetime.fromtimestamp(os.path.getmtime(exe), datetime.timezone.utc)
    section_list = ", ".join(f"{n} {raw:,}" for n, (_, raw) in sections.items() if raw)
    head = [
        f"Stub.exe ({os.path.relpath(exe, ROOT) if exe.startswith(ROOT) else exe}, i686, stripped), "
        f"built {stamp:%Y-%m-%d %H:%M} UTC: {file_size:,} bytes; budget "
        f"143,360 (every feature: the update agent, signing, names in any script, LZMA).",
        "",
        f"Sections as stored (bytes): {section_list}.",
        "",
    ]
    notes = [
        "",
        "Code is the objects' `.text` sections; data is everything else the object brings (`.rdata`, `.data`, "
        "`.idata`, `.rsrc`, unwind tables). Our rows are the `src/` folder of each object; "
        "the runtime rows are the static libraries of the C/C++ runtime and libgcc. "
        "Made by `bench/size_breakdown.py` from the linker map `Stub.map` that the build "
        "writes beside `Stub.exe`.",
    ]
    text = "\n".join(head + lines + notes) + "\n"
    if args.objects:
        for (group, obj), size in sorted(objects.items(), key=lambda kv: -kv[1]):
            print(f"{size:8,}  {group:40} {os.path.basename(obj)}")
    print("\n".join(lines))
    out = args.out or os.path.join(ROOT, "bench", "results", "size.md")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write("# Size of Stub.exe by part\n\n" + text)
    if args.readme:
        readme = os.path.join(ROOT, "README.md")
        with open(readme, encoding="utf-8") as f:
            body = f.read()
        begin, end = "<!-- size:begin -->", "<!-- size:end -->"
        if begin in body and end in body:
            before, rest = body.split(begin, 1)
            after = rest.split(end, 1)[1]
            with open(readme, "w", encoding="utf-8") as f:
                f.write(before + begin + "\n" + text + end + after)


if __name__ == "__main__":
    main()
