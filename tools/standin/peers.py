"""Stand-ins of the servers the connection probe tests, on loopback TCP ports.

  quote      accepts connections and sends nothing (the first quote server)
  ai         echoes exactly what it receives (the first "ai" server)
  silent     accepts and never answers
  wrongecho  answers the greeting followed by a line feed
"""
import socket
import threading


def serve(listener, talk):
    while True:
        try:
            connection, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=talk, args=(connection,), daemon=True).start()


def keep_open(connection):
    # Holds the connection until the client leaves.
    try:
        connection.settimeout(30)
        while connection.recv(1024):
            pass
    except OSError:
        pass
    finally:
        connection.close()


def echo(connection):
    try:
        connection.settimeout(30)
        while True:
            data = connection.recv(1024)
            if not data:
                break
            connection.sendall(data)
    except OSError:
        pass
    finally:
        connection.close()


def wrong_echo(connection):
    try:
        connection.settimeout(30)
        data = connection.recv(1024)
        if data:
            connection.sendall(data + b"\n")
        keep_open(connection)
    except OSError:
        connection.close()


def start():
    """Starts the four peers; returns their ports by name."""
    ports = {}
    for name, talk in (("quote", keep_open), ("ai", echo), ("silent", keep_open), ("wrongecho", wrong_echo)):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        threading.Thread(target=serve, args=(listener, talk), daemon=True).start()
        ports[name] = listener.getsockname()[1]
    return ports
