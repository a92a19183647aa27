"""What AppStream's validator finds wrong with a metainfo file, for the install and package suites."""
import subprocess

# The program has no homepage yet; AppStream 1.0 warns of it (0.16 does not), and a placeholder
# address would point nowhere.
NO_HOMEPAGE = "url-homepage-missing"


def validation_problems(path):
    """The validator's errors and warnings, less the missing homepage; its notes (pedantic ones
    included) do not count. Returns the lines and the validator's whole output."""
    r = subprocess.run(["appstreamcli", "validate", "--no-net", path], capture_output=True, text=True)
    issues = [line for line in r.stdout.splitlines() if line[:2] in ("E:", "W:") and NO_HOMEPAGE not in line]
    if r.returncode != 0 and not issues and NO_HOMEPAGE not in r.stdout:
        issues = ["appstreamcli validate failed with status %d" % r.returncode]
    return issues, r.stdout + r.stderr
