#!/usr/bin/env bash
# Makes the bundled voice and model samples: one short spoken sentence per voice id and per
# model version id, each with its own espeak-ng voice and pitch, as small mono MP3 files.
# Needs espeak-ng and lame. Run from anywhere; writes next to this script.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# name | espeak voice | pitch (0-99) | speed (words per minute) | sentence
samples=(
    "alloy|en-us+f3|55|165|Hi, I am Alloy. I will read your answers aloud."
    "echo|en-us+m3|40|160|Hi, I am Echo. I will read your answers aloud."
    "nova|en-us+f2|70|170|Hi, I am Nova. I will read your answers aloud."
    "onyx|en-us+m1|25|150|Hi, I am Onyx. I will read your answers aloud."
    "oxu-swift|en-us+f4|60|180|Swift answers, ready in a moment."
    "oxu-deep|en-us+m7|35|150|Deep answers, thought through with care."
)

for entry in "${samples[@]}"; do
    IFS='|' read -r name voice pitch speed sentence <<<"$entry"
    espeak-ng -v "$voice" -p "$pitch" -s "$speed" -w "$tmp/$name.wav" "$sentence"
    # 22.05 kHz mono at 16 kbps: a few kilobytes for a few seconds of speech.
    lame --quiet -m m -b 16 --resample 22.05 "$tmp/$name.wav" "$here/$name.mp3"
done
