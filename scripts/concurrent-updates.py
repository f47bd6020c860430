#!/usr/bin/env python3
"""Runs several updates at once, again and again, and checks that each one ends in time.

One worker per port runs COMMAND (its {} replaced by the port) the given number of times, one
run after another; the workers start a little apart, so that runs of different workers
overlap in every way. Each run's standard output and error are read through pipes, as a
calling script reads them, and the run counts as ended only when the process has ended and
both pipes have reached their end: a process that leaves its output open to another process
keeps a caller waiting as much as one that does not end. A run fails when it has not ended
within --bound seconds, when its exit status is not 0, or when the last line of its standard
output is not --last. One line per run, a summary, and exit status 1 when a run failed.

Usage: concurrent-updates.py --ports COM46,COM47,COM48 --runs 14 --bound 40 --last TEXT \
           -- COMMAND... (with {} where the port goes)
"""
import argparse
import subprocess
import sys
import threading
import time


def run_once(command, bound):
    """Runs `command`; returns (status or None, standard output, standard error, seconds to the
    process's end, seconds to the end of both streams or None)."""
    started = time.monotonic()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    streams = {process.stdout: [], process.stderr: []}
    ended = []

    def read(stream):
        for chunk in iter(lambda: stream.read1(65536), b''):
            streams[stream].append(chunk)
        ended.append(time.monotonic())

    readers = [threading.Thread(target=read, args=(stream,), daemon=True) for stream in streams]
    for reader in readers:
        reader.start()
    status = None
    try:
        status = process.wait(timeout=bound)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    process_ended = time.monotonic()
    for reader in readers:
        reader.join(timeout=max(0.0, bound - (time.monotonic() - started)))
    text = [b''.join(streams[stream]).decode('utf-8', 'replace').replace('\r', '') for stream in streams]
    return (status, text[0], text[1], process_ended - started,
            max(ended) - started if len(ended) == len(readers) else None)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--ports', required=True, help='comma-separated ports, one worker each')
    parser.add_argument('--runs', type=int, required=True, help='runs per worker')
    parser.add_argument('--bound', type=float, required=True, help='seconds a run may take, output included')
    parser.add_argument('--last', required=True, help='the last output line of a run that passes')
    parser.add_argument('--stagger', type=float, default=1.5, help='seconds between the workers\' starts')
    parser.add_argument('command', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ['--'] else args.command
    if not command or '{}' not in command:
        parser.error('COMMAND with {} for the port is missing')

    lock = threading.Lock()
    failures = []
    longest = [0.0]

    def worker(port, delay):
        time.sleep(delay)
        for number in range(1, args.runs + 1):
            status, out, err, process_s, output_s = run_once(
                [port if part == '{}' else part for part in command], args.bound)
            lines = [line for line in out.split('\n') if line.strip()]
            last = lines[-1] if lines else ''
            ended = output_s is not None and output_s <= args.bound
            problem = None
            if status is None:
                problem = 'did not end within %g s' % args.bound
            elif not ended:
                problem = 'ended, but its output was still held open by another process %g s after its start' % args.bound
            elif status != 0:
                problem = 'exit status %d' % status
            elif last != args.last:
                problem = 'last line %r, not %r' % (last, args.last)
            with lock:
                longest[0] = max(longest[0], output_s if output_s is not None else args.bound)
                print('   %s run %2d: process %5.1f s, output %s%s' %
                      (port, number, process_s, '%5.1f s' % output_s if output_s is not None else 'open',
                       '  FAILED: ' + problem if problem else ''), flush=True)
                if problem:
                    failures.append('%s run %d: %s' % (port, number, problem))
                    for line in (lines + [line for line in err.split('\n') if line.strip()])[-8:]:
                        print('      ' + line, flush=True)

    ports = [port for port in args.ports.split(',') if port]
    workers = [threading.Thread(target=worker, args=(port, k * args.stagger)) for k, port in enumerate(ports)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    total = len(ports) * args.runs
    print('   %d runs, %d at once: %d failed; the longest took %.1f s' % (total, len(ports), len(failures), longest[0]))
    for failure in failures:
        print('concurrent-updates.py: ' + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
