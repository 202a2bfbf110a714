#!/usr/bin/env bash
# Makes the demo service's lesson videos and cover pictures with ffmpeg.
# Run once by hand; the results are committed, so building never needs ffmpeg.
#
# Three lessons, each in the three clarities the course detail names:
#   lessonN-0.mp4  free listening   480x270
#   lessonN-1.mp4  high definition  640x360
#   lessonN-2.mp4  fluent           320x180
# H.264 and AAC, four seconds, the index at the front of the file (so that a
# player can start before the whole file is there). Covers are 410x260 JPEG,
# and three more in other sizes and kinds for the catalogue's pictures.
set -euo pipefail
cd "$(dirname "$0")"

sources=("testsrc2" "smptehdbars" "rgbtestsrc")
tones=(440 660 880)
sizes=("480x270" "640x360" "320x180")
colours=("0x2E6FB7" "0xB7512E" "0x3C8C4A")

for n in 1 2 3; do
  src=${sources[$((n - 1))]}
  tone=${tones[$((n - 1))]}
  for clarity in 0 1 2; do
    size=${sizes[$clarity]}
    ffmpeg -v error -y \
      -f lavfi -i "${src}=size=${size}:rate=25:duration=4" \
      -f lavfi -i "sine=frequency=${tone}:sample_rate=44100:duration=4" \
      -c:v libx264 -preset veryslow -crf 34 -pix_fmt yuv420p -g 50 \
      -c:a aac -b:a 48k -ac 1 \
      -movflags +faststart -shortest "lesson${n}-${clarity}.mp4"
  done
  ffmpeg -v error -y -f lavfi -i "color=c=${colours[$((n - 1))]}:size=410x260:duration=1" \
    -f lavfi -i "${src}=size=300x150:rate=1:duration=1" \
    -filter_complex "[0][1]overlay=55:55" -frames:v 1 -q:v 5 "cover${n}.jpg"
done

# Covers that the catalogue must scale: a square PNG, and JPEGs of half and
# of twice the usual size (the half one in 4:4:4, as its width is odd).
ffmpeg -v error -y -f lavfi -i "color=c=0x7A4FA0:size=300x300:duration=1" \
  -f lavfi -i "smptebars=size=200x120:rate=1:duration=1" \
  -filter_complex "[0][1]overlay=50:90,format=rgb24" -frames:v 1 cover-square.png
ffmpeg -v error -y -f lavfi -i "color=c=0x2E6FB7:size=205x130:duration=1,format=yuvj444p" \
  -f lavfi -i "testsrc2=size=150x75:rate=1:duration=1" \
  -filter_complex "[0][1]overlay=27:27,format=yuvj444p" -frames:v 1 -q:v 5 cover-small.jpg
ffmpeg -v error -y -f lavfi -i "color=c=0xB7512E:size=820x520:duration=1" \
  -f lavfi -i "testsrc2=size=600x300:rate=1:duration=1" \
  -filter_complex "[0][1]overlay=110:110" -frames:v 1 -q:v 5 cover-large.jpg

du -ch ./*.mp4 ./*.jpg ./*.png | tail -1
