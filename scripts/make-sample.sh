#!/usr/bin/env bash
# Writes a sample update folder: UpDateMng.txt and a generated VLX880GW_RF_Firm.bin.
# Usage: scripts/make-sample.sh DIR [REGION] [FIRST_BLOCK] [END_BLOCK] [BLOCKS_IN_IMAGE]
# The image is deterministic (every block has its own pattern, so every block sum differs)
# and holds 32 blocks of 1024 bytes unless told otherwise.
set -euo pipefail
dir=${1:?usage: make-sample.sh DIR [REGION] [FIRST_BLOCK] [END_BLOCK] [BLOCKS_IN_IMAGE]}
region=${2:-EU}
first=${3:-0}
end=${4:-32}
blocks=${5:-32}
case "$blocks" in ''|*[!0-9]*) echo "make-sample.sh: BLOCKS_IN_IMAGE must be a number" >&2; exit 2 ;; esac

mkdir -p -- "$dir"
printf '#T# Sample\r\n#V# 1.00\r\n#D# %s\r\n#S# %s\r\n#E# %s\r\n' "$region" "$first" "$end" \
  > "$dir/UpDateMng.txt"
# perl is part of every Debian system (perl-base). Byte i of block b is (7i + 13b) mod 256,
# except the block's last byte, which is b: that gives every block a sum of its own.
perl -e 'my $n = $ARGV[0] * 1024;
         print pack("C*", map { ($_ & 1023) == 1023 ? ($_ >> 10) & 255 : (7 * ($_ & 1023) + 13 * ($_ >> 10)) & 255 } 0 .. $n - 1);' \
  "$blocks" > "$dir/VLX880GW_RF_Firm.bin"
