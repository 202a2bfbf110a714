#!/usr/bin/env bash
# Makes the demo service's lesson videos and cover pictures with ffmpeg.
# Run once by hand; the results are committed, so building never needs ffmpeg.
# It needs an ffmpeg with libx264 and drawtext, and the font DejaVu Sans.
#
# Every video is H.264 and AAC (a quiet mono tone) in MP4 with the index (the
# moov box) at the front, so that a player streaming it over HTTP with ranges
# starts at once. The clarity is the last digit of a name, as the course
# detail names them: 0 free listening, 1 high definition, 2 fluent.
#
# Three four-second lessons, each in the three clarities:
#   lessonN-0.mp4  480x270   lessonN-1.mp4  640x360   lessonN-2.mp4  320x180
# and lessons made for playback, with colour bars, a small moving test picture
# and a burnt-in label and clock ("long-1  640x360  01:15"):
#   long-C.mp4    100 s at 5 fps (elapsed and total time)   480x270 / 640x360 / 320x180
#   hd-C.mp4      20 s at 25 fps (CPU and memory figures)    480x270 / 1280x720 / 320x180
#   shortN-C.mp4  2 or 3 s at 25 fps (end of a lesson, the next one)  480x270 / 640x360 / 320x180
# Covers are 410x260 JPEG, and three more in other sizes and kinds for the
# catalogue's pictures.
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

# clip NAME SIZE RATE SECONDS BARS TONE: NAME.mp4 of SIZE (WxH) at RATE frames
# a second, SECONDS long, over the colour bars BARS, with a TONE Hz tone.
clip() {
  local name=$1 size=$2 rate=$3 seconds=$4 bars=$5 tone=$6
  local width=${size%x*} height=${size#*x}
  local tile="$((width / 8 / 2 * 2))x$((height / 8 / 2 * 2))"
  local clock="%{eif\:trunc(t/60)\:d\:2}\:%{eif\:mod(t,60)\:d\:2}"
  ffmpeg -v error -y \
    -f lavfi -i "${bars}=size=${size}:rate=${rate}:duration=${seconds}" \
    -f lavfi -i "testsrc2=size=${tile}:rate=${rate}:duration=${seconds}" \
    -f lavfi -i "sine=frequency=${tone}:sample_rate=8000:duration=${seconds},volume=0.1" \
    -filter_complex "[0][1]overlay=x='mod(t*W/6,W-w)':y=H/10,drawtext=font=DejaVu Sans:fontsize=h/10:fontcolor=white:box=1:boxcolor=black:boxborderw=4:x=(w-tw)/2:y=h-th-h/12:text='${name}  ${size}  ${clock}'[v]" \
    -map "[v]" -map 2 \
    -c:v libx264 -preset veryslow -crf 34 -pix_fmt yuv420p -g 50 \
    -c:a aac -b:a 8k -ac 1 \
    -movflags +faststart -shortest "${name}.mp4"
}

clip long-0 480x270 5 100 smptebars 440
clip long-1 640x360 5 100 smptebars 440
clip long-2 320x180 5 100 smptebars 440
clip hd-0 480x270 25 20 smptehdbars 550
clip hd-1 1280x720 25 20 smptehdbars 550
clip hd-2 320x180 25 20 smptehdbars 550
short_seconds=(2 3 2)
short_bars=("smptebars" "smptehdbars" "pal75bars")
short_tones=(660 770 880)
for n in 1 2 3; do
  for clarity in 0 1 2; do
    clip "short${n}-${clarity}" "${sizes[$clarity]}" 25 "${short_seconds[$((n - 1))]}" \
      "${short_bars[$((n - 1))]}" "${short_tones[$((n - 1))]}"
  done
done

du -ch ./*.mp4 ./*.jpg ./*.png | tail -1
