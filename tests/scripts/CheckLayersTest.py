#!/usr/bin/env python3
"""scripts/check-layers on a small tree of its own: each case is one file with one include."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-layers")

# (file, include, fault expected)
CASES = [
    ("engine/A.cpp", '"platform/capture/StillGrabber.h"', False),
    ("engine/B.cpp", '"mainwindow/frmSet.h"', True),
    ("engine/C.cpp", '"platform/runtime/testing/FakeRuntime.h"', True),
    ("engine/D.cpp", "<QLabel>", True),
    ("mainwindow/B.cpp", "<QLabel>", False),
    ("homeautomation/A.cpp", "<QLabel>", True),
    ("homeautomation/B.cpp", "<QtWidgets/QWidget>", True),
    ("homeautomation/C.cpp", "<QString>", False),
    ("homeautomation/D.cpp", '"engine/cCheck.h"', False),
    ("callsviewing/A.cpp", '"homeautomation/Hex.h"', False),
    ("platform/audio/A.cpp", '"platform/runtime/Runtime.h"', False),
    ("platform/audio/B.cpp", '"common/Ticks.h"', False),
    ("platform/jpeg/A.cpp", '"platform/settings/SettingsStore.h"', True),
    ("platform/net/A.cpp", '"engine/cCheck.h"', True),
    ("platform/ui/testing/A.cpp", '"platform/runtime/testing/FakeRuntime.h"', False),
    ("common/A.cpp", '"platform/runtime/Runtime.h"', True),
    ("app/A.cpp", '"mainwindow/frmDisplay.h"', False),
    ("app/B.cpp", '"voicemodem/LineDeck.h"', True),
    ("mainwindow/A.cpp", '"ViewerClient.h"', True),
    ("voicemodem/A.cpp", '"platform/telephony/Telephony.h"', False),
    ("voicemodem/B.cpp", '"platform/net/StreamSocket.h"', True),
    ("voicemodem/C.cpp", '"engine/cCheck.h"', True),
    ("tests/common/A.cpp", '"engine/cCheck.h"', True),
    ("tests/engine/A.cpp", '"platform/settings/testing/MemorySettingsStore.h"', False),
    ("tests/engine/B.cpp", '"ViewerClient.h"', False),
    ("tests/engine/C.cpp", '"Local.h"', False),
    ("tests/platform/runtime/A.cpp", '"platform/settings/testing/MemorySettingsStore.h"', True),
    ("tests/voicemodem/A.cpp", '"voicemodem/LineDeck.h"', False),
    ("tests/e2e/A.cpp", '"voicemodem/LineDeck.h"', True),
    ("tests/e2e/B.cpp", '"mainwindow/frmDisplay.h"', False),
    ("bench/A.cpp", '"platform/runtime/testing/FakeRuntime.h"', False),
    ("tests/unknown/A.cpp", '"common/Ticks.h"', True),
    ("fuzz/A.cpp", '"homeautomation/Hex.h"', False),
]
SUPPORT = ["tests/support/ViewerClient.h", "tests/engine/Local.h"]


class CheckLayersTest(unittest.TestCase):
    def test_each_include_is_judged_by_its_folder(self):
        with tempfile.TemporaryDirectory() as root:
            for path in SUPPORT:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                open(os.path.join(root, path), "w").close()
            for path, include, _ in CASES:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(f"#include {include}\n")
            subprocess.run(["git", "init", "-q", root], check=True)
            result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True,
                                    text=True)
            faulty = {line.split(": ")[1].rsplit(":", 1)[0]
                      for line in result.stderr.splitlines()}
            for path, include, fault in CASES:
                with self.subTest(path=path, include=include):
                    self.assertEqual(path in faulty, fault, result.stderr)
            self.assertEqual(result.returncode, 1)

    def test_a_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "engine"))
            with open(os.path.join(root, "engine", "A.cpp"), "w") as f:
                f.write('#include "common/Ticks.h"\n')
            subprocess.run(["git", "init", "-q", root], check=True)
            result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True,
                                    text=True)
            self.assertEqual((result.returncode, result.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
