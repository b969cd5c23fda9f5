#!/usr/bin/env python3
"""An engine that ends with exit code 259, the value that also means "still
running": the installer sees it end and passes the code on."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402

STILL_ACTIVE = 259


class EngineExit(unittest.TestCase):
    def test_an_engine_ending_with_259_is_seen_to_end(self):
        folder = z.work_dir('engine_exit_259')
        payload = os.path.join(folder, 'payload')
        os.makedirs(payload)
        exe = os.path.join(folder, 'setup.exe')
        kit.build_installer(exe, payload)
        record = os.path.join(folder, 'engine.rec')
        status = kit.run_raw('"%s" /hide' % z.win_path(exe),
                             kit.engine_env(record, exit_code=STILL_ACTIVE), timeout=90)
        self.assertEqual(status, STILL_ACTIVE)
        self.assertTrue(kit.record_value(record, 'commandline'))


if __name__ == '__main__':
    z.main()
