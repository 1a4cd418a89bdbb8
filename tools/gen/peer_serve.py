"""The serve mode of the benchmark peers (bench/peer_process.h).

A peer started with --serve sets its work up, prints "ready", then answers
every request line on standard input with one line: the processor seconds
of one repetition of its work, or what the repetition returns when it
returns something (a text, or a number already in seconds).  The benchmark
times its own side in between, so that both sides of each ratio see the
same load of the machine.
"""
import sys
import time


def serving():
    """True when the script was started by a benchmark (--serve first)."""
    return len(sys.argv) > 1 and sys.argv[1] == "--serve"


def arguments():
    """The script's own arguments (after --serve when serving)."""
    return sys.argv[2:] if serving() else sys.argv[1:]


def serve(repetition):
    """repetition(words) does one repetition for a request of those words."""
    print("ready", flush=True)
    for line in sys.stdin:
        t0 = time.process_time()
        answer = repetition(line.split())
        t = time.process_time() - t0
        if answer is None:
            answer = "%.9e" % t
        elif isinstance(answer, float):
            answer = "%.9e" % answer
        print(answer, flush=True)
