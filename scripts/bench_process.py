"""Wall time of one whole process, for the scripts that time the program against others."""
import os
import sys
import time


def whole_process_ms(argv, quiet_errors=False):
    """Wall time of `argv` run once, in milliseconds; its output (and with `quiet_errors` its
    messages) goes to /dev/null. A command that fails ends the script."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 1)]
    if quiet_errors:
        actions.append((os.POSIX_SPAWN_DUP2, devnull, 2))
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        elapsed = (time.perf_counter() - start) * 1000.0
    finally:
        os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(argv))
    return elapsed
