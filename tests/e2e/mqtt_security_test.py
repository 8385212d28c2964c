#!/usr/bin/env python3
"""The broker's TLS and password: certificates the test makes with openssl, the right CA connects,
and a wrong CA, an expired certificate and one for another host are refused with one message that
says which, while the CSV goes on; the right password (from the file, or from the service's
credential) connects and a wrong one is refused with a hint. Wrong MQTT options are usage errors
before the board is contacted."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import LOGGER, Processes, end, fail, messages_of, rows_of, stop_boardsim, wait_for


def openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, capture_output=True)


def make_certificates(folder):
    """A CA with server certificates for 127.0.0.1 (one expired) and for 127.0.0.2, and a second CA
    that signed nothing."""
    path = lambda name: os.path.join(folder, name)
    for ca in ("ca", "wrong-ca"):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=test " + ca,
                "-keyout", path(ca + ".key"), "-out", path(ca + ".pem"))
    openssl("genpkey", "-algorithm", "RSA", "-out", path("server.key"))
    for name, address, days in (("server", "127.0.0.1", "2"), ("expired", "127.0.0.1", "-1"),
                                ("other-host", "127.0.0.2", "2")):
        openssl("req", "-new", "-key", path("server.key"), "-subj", "/CN=" + address, "-out", path(name + ".csr"))
        write(path(name + ".ext"), "subjectAltName=IP:%s\n" % address)
        openssl("x509", "-req", "-in", path(name + ".csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
                "-CAcreateserial", "-days", days, "-extfile", path(name + ".ext"), "-out", path(name + ".pem"))
    return path


def write(path, text):
    with open(path, "w") as out:
        out.write(text)
    return path


def connects(run, name, url, *options, env=None):
    board_port = run.boardsim()  # a simulator serves one logger at a time
    log_file = os.path.join(run.folder, name + ".csv")
    logger = run.logger(board_port, log_file, "--interval", "S1", "--mqtt", url, "--name", name,
                        "--ha-discovery", "off", *options, env=env)
    return logger, log_file


def tls_broker(run, path, certificate):
    return run.broker("cafile " + path("ca.pem"), "certfile " + path(certificate + ".pem"),
                      "keyfile " + path("server.key"), name=certificate)[1]


def main():
    with Processes() as run:
        path = make_certificates(run.folder)
        tls_port, expired_port, other_host_port = (tls_broker(run, path, name)
                                                   for name in ("server", "expired", "other-host"))
        subprocess.run(["mosquitto_passwd", "-b", "-c", path("passwords"), "logger", "s3cret word"], check=True)
        _, password_port = run.broker("password_file " + path("passwords"), name="password")
        tls_subscriber = run.subscriber(tls_port, "--cafile", path("ca.pem"))
        password_subscriber = run.subscriber(password_port, "-u", "logger", "-P", "s3cret word")

        tls_url = "mqtts://127.0.0.1:%d" % tls_port
        password_url = "mqtt://logger@127.0.0.1:%d" % password_port
        credentials = os.path.join(run.folder, "credentials")
        os.mkdir(credentials)
        write(os.path.join(credentials, "mqtt-password"), "s3cret word\n")
        # The service's credential when it has no password file.
        no_password = os.path.join(run.folder, "no-password")
        os.mkdir(no_password)
        write(os.path.join(no_password, "mqtt-password"), "\n")
        # name: (what the one line said must hold, or None for a connection; the logger)
        loggers = {
            "right-ca": (None, connects(run, "right-ca", tls_url, "--mqtt-ca", path("ca.pem"))),
            "wrong-ca": ("not signed by the CA in " + path("wrong-ca.pem"),
                         connects(run, "wrong-ca", tls_url, "--mqtt-ca", path("wrong-ca.pem"))),
            "expired-ca": ("certificate has expired", connects(run, "expired-ca", "mqtts://127.0.0.1:%d" % expired_port,
                                                               "--mqtt-ca", path("ca.pem"))),
            "other-host-ca": ("certificate is not for 127.0.0.1",
                              connects(run, "other-host-ca", "mqtts://127.0.0.1:%d" % other_host_port,
                                       "--mqtt-ca", path("ca.pem"))),
            "right-password": (None, connects(run, "right-password", password_url,
                                              "--mqtt-password-file", write(path("right"), "s3cret word\r\nrest\n"))),
            "credential": (None, connects(run, "credential", password_url,
                                          env=dict(os.environ, CREDENTIALS_DIRECTORY=credentials))),
            "no-password-ca": (None, connects(run, "no-password-ca", "mqtts://logger@127.0.0.1:%d" % tls_port,
                                              "--mqtt-ca", path("ca.pem"),
                                              env=dict(os.environ, CREDENTIALS_DIRECTORY=no_password))),
            "wrong-password": ("not authorised; check the user name and the password",
                               connects(run, "wrong-password", password_url,
                                        "--mqtt-password-file", write(path("wrong"), "guess\n"))),
            "blank-password": ("ends in a blank",
                               connects(run, "blank-password", password_url,
                                        "--mqtt-password-file", write(path("blank"), "s3cret word \n"))),
        }
        for name, (fault, (logger, log_file)) in loggers.items():
            subscriber = tls_subscriber if "ca" in name else password_subscriber
            availability = "avrnetio/%s/availability" % name
            if not fault:
                wait_for(lambda: (availability, "online") in messages_of(subscriber), 10, name + " online")
            wait_for(lambda: len(rows_of(log_file)) >= 4, 10, name + ": rows go on")
            stopping = time.monotonic()
            logger.terminate()
            if end(logger) != 0:
                fail("%s: exit status %d" % (name, logger.returncode))
            # The reading under way, then at most 2 s for offline, whether the broker is there or not.
            if time.monotonic() - stopping > 4:
                fail("%s took %.1f s to end" % (name, time.monotonic() - stopping))
            said = logger.stderr.read().decode(errors="replace")
            if ("no connection" in said) != bool(fault) or (fault and (said.count("MQTT") != 1 or fault not in said)):
                fail("%s said:\n%s" % (name, said))
            published = [payload for topic, payload in messages_of(subscriber) if topic == "avrnetio/%s/state" % name]
            if bool(fault) == bool(published):
                fail("%s: %d state messages" % (name, len(published)))
            print("%s: %s" % (name, said.strip() or "connected, %d rows published" % len(published)))

        # Usage errors, before the board is contacted: the options and what the message says.
        sim, board_port = run.boardsim_process()
        missing = os.path.join(run.folder, "missing")
        fifo = os.path.join(run.folder, "fifo")
        os.mkfifo(fifo)
        unreadable = os.path.join(run.folder, "unreadable")
        os.mkdir(unreadable, 0o755)
        os.chmod(write(os.path.join(unreadable, "mqtt-password"), "secret\n"), 0)
        user = ["--mqtt", "mqtt://logger@127.0.0.1"]
        tls = ["--mqtt", "mqtts://127.0.0.1", "--mqtt-ca"]
        plain = ["--mqtt", "mqtt://127.0.0.1"]
        for options, message in (
                (["--mqtt", "http://127.0.0.1"], "Not an MQTT URL"),
                (["--mqtt", "mqtt://127.0.0.1:0"], "Not an MQTT URL"),
                ([*user, "--mqtt-password-file", missing], "password file %s: it does not exist" % missing),
                ([*user, "--mqtt-password-file", write(path("empty"), "")], "is empty"),
                ([*user, "--mqtt-password-file", write(path("blank-line"), " \r\ns3cret\n")], "is blank"),
                ([*user, "--mqtt-password-file", write(path("nul"), "s3c\0ret\n")], "holds a NUL byte"),
                ([*user, "--mqtt-password-file", fifo], "is not a regular file"),
                ([*user, "--mqtt-password-file", run.folder], "is not a regular file"),
                (["--mqtt", "mqtt://logger:s3cret@127.0.0.1"], "The URL holds a password"),
                (["--mqtt", "mqtt://127.0.0.1\tx"], "host in the URL holds a control character"),
                (["--mqtt", "mqtt://broker\n"], "host in the URL holds a control character"),
                ([*tls, missing], "Cannot read the CA file"),
                ([*tls, path("server.key")], "holds no certificate"),
                ([*tls, run.folder], "is not a regular file"),
                ([*plain, "--name", "a/b"], "--name takes"),
                ([*plain, "--name", "n" * 70000], "--name is longer than 64"),
                ([*plain, "--host", "b" * 65], "The name made from --host is longer than 64"),
                ([*plain, "--ha-discovery", b"home\xffassistant"], "prefix is not valid UTF-8"),
                ([*plain, "--ha-discovery", "home\x7fassistant"], "prefix holds a control character"),
                ([*plain, "--ha-discovery", "$SYS"], "begins with $"),
                ([*plain, "--ha-discovery", "a/" * 16 + "a"], "more than 16 levels"),
                ([*plain, "--ha-discovery", "h" * 257], "longer than 256 bytes")):
            # An option is given once: a case's own host stands for the board's.
            host = [] if "--host" in options else ["--host", "127.0.0.1"]
            result = subprocess.run([LOGGER, *host, "--port", str(board_port), "--interval", "S1",
                                     "--log-file", os.path.join(run.folder, "never.csv"), *options],
                                    capture_output=True, timeout=10)
            said = result.stderr.decode(errors="replace")
            if result.returncode != 2 or "Usage:" not in said or message not in said.split("\n\n")[-1]:
                fail("%r: exit status %d, %r" % (options[:4], result.returncode, said[-300:]))
        # An unreadable credential: root reads any file, so for this one the logger runs without the
        # capabilities that let it (as root still, which any root, a fresh one's too, lets through).
        unprivileged = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"] if os.geteuid() == 0 else []
        result = subprocess.run([*unprivileged, LOGGER, "--host", "127.0.0.1", "--port", str(board_port), "--interval",
                                 "S1", *user], env=dict(os.environ, CREDENTIALS_DIRECTORY=unreadable),
                                capture_output=True, text=True, timeout=10)
        if result.returncode != 2 or "Cannot read the password credential" not in result.stderr:
            fail("unreadable credential: exit status %d, %r" % (result.returncode, result.stderr[-300:]))
        if stop_boardsim(sim)[0] != 0 or os.path.exists(os.path.join(run.folder, "never.csv")):
            fail("a usage error reached the board or the log")
        print("usage errors: exit status 2 and the reason, board untouched")


if __name__ == "__main__":
    main()
