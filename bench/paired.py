#!/usr/bin/env python3
"""Times two commands in runs paired in time: A, B, A, B, ... (the order within a pair alternates), each
after its own untimed preparation, and prints the median of A's times, of B's times and of the ratios
A/B of each pair. Pairing keeps a slow moment of the machine from landing on one side only.

usage: paired.py RUNS PREPARE_A COMMAND_A PREPARE_B COMMAND_B   (each a shell command line)
"""
import statistics
import subprocess
import sys
import time


def timed(prepare, command):
    subprocess.run(prepare, shell=True, check=True)
    start = time.perf_counter()
    subprocess.run(command, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    runs = int(sys.argv[1])
    prep_a, cmd_a, prep_b, cmd_b = sys.argv[2:6]
    timed(prep_a, cmd_a)  # warm-up of both
    timed(prep_b, cmd_b)
    a_times, b_times, ratios = [], [], []
    for i in range(runs):
        if i % 2 == 0:
            a = timed(prep_a, cmd_a)
            b = timed(prep_b, cmd_b)
        else:
            b = timed(prep_b, cmd_b)
            a = timed(prep_a, cmd_a)
        a_times.append(a)
        b_times.append(b)
        ratios.append(a / b)
    print(f"{statistics.median(a_times):.4f} {statistics.median(b_times):.4f} {statistics.median(ratios):.3f}")


if __name__ == "__main__":
    main()
