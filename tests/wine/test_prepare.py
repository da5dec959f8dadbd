"""Removal of an installed copy and system preparation on the real platform:
the product's helper program and service, and the shell check, through the
stub's own operations (tools/prepare_probe.exe)."""

import contextlib
import os
import subprocess
import time
import unittest

import wine_bench as bench

PRODUCT_CODE = "{05DDC828-EB26-4CAE-9594-FED59C1C4FBC}"
HELPER_KEY = r"HKCU\Software\OmbrixTest\InstallHelper"
SERVICE_KEY = r"HKLM\Software\OmbrixTest\Service"
FOLDER = "C:\\Program Files\\Ombrix\\Kelvane 2012\\"


class PrepareTest(unittest.TestCase):
    def probe(self, p, *args):
        """Runs one operation; its exit code and what it wrote."""
        out = os.path.join(p.path, "probe-result.txt")
        if os.path.exists(out):
            os.unlink(out)
        result = p.run(bench.artifact("tools", "prepare_probe.exe"), p.windows_path(out), *args)
        text = None
        if os.path.exists(out):
            with open(out, encoding="utf-8") as f:
                text = f.read()
        return result.code, text

    @contextlib.contextmanager
    def server_kept(self, p):
        """Keeps the prefix's wineserver, and with it the service, running."""
        holder = p.start(bench.artifact("tools", "holdmutex.exe"), "OmbrixTestKeepAlive", "600")
        time.sleep(1)
        try:
            yield
        finally:
            # Ends the service too; the server saves the registry as it goes.
            subprocess.run(["wineserver", "-k"], env=p.env(), timeout=60)
            holder._popen.wait(timeout=60)
            p.wait_server()

    def test_service_stop_and_start(self):
        p = bench.Prefix(self)
        with self.server_kept(p):
            p.install_msi(bench.artifact("packages", "test", "installed-copy.msi"))
            self.assertEqual(self.probe(p, "stop-service"), (0, "1"))
            self.assertEqual(self.probe(p, "stop-service"), (0, "1"))  # not running: 1062
            self.assertEqual(self.probe(p, "start-service"), (0, "1"))
            self.assertEqual(self.probe(p, "start-service"), (0, "0"))  # already running
        self.assertEqual(p.reg_get(SERVICE_KEY, "Starts"), 2)
        self.assertEqual(p.reg_get(SERVICE_KEY, "StopRequests"), 1)


if __name__ == "__main__":
    unittest.main()
