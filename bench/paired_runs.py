#!/usr/bin/env python3
"""Times two commands in pairs, run right after one another, and prints the median of the ratios.

    paired_runs.py RUNS COLD OURS_FILE PEER_FILE

OURS_FILE and PEER_FILE hold one argument per line (the program first). With COLD=1 the page cache is
dropped before every single run (root only), so both read their files, and load themselves, from the
storage. Pairing the runs in time keeps a busy neighbour on the machine from favouring one side: a
slow moment slows both runs of its pair and leaves their ratio alone. The order within a pair
alternates. Prints: median ratio, median seconds of ours, median seconds of the peer.
"""
import statistics
import subprocess
import sys
import time


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def timed(argv, cold):
    if cold:
        drop_caches()
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    runs, cold = int(sys.argv[1]), sys.argv[2] == "1"
    ours = open(sys.argv[3]).read().split("\n")
    peer = open(sys.argv[4]).read().split("\n")
    ours, peer = [a for a in ours if a], [a for a in peer if a]
    if not cold:  # one untimed run of each fills the cache
        timed(ours, False)
        timed(peer, False)
    ratios, a, b = [], [], []
    for r in range(runs):
        if r % 2 == 0:
            x = timed(ours, cold)
            y = timed(peer, cold)
        else:
            y = timed(peer, cold)
            x = timed(ours, cold)
        a.append(x)
        b.append(y)
        ratios.append(x / y)
    print(statistics.median(ratios), statistics.median(a), statistics.median(b))


if __name__ == "__main__":
    main()
