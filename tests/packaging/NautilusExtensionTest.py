# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
"""NautilusExtensionTest.py EXTENSION: the Nautilus extension against a stand-in for
nautilus-python: which items it offers for what, and what an item starts."""

import importlib.util
import sys
import types
import unittest

LABEL = "Переименовать файлы в Quillory"


class MenuItem:
    def __init__(self, name, label):
        self.name = name
        self.label = label
        self.handlers = []

    def connect(self, signal, handler):
        assert signal == "activate", signal
        self.handlers.append(handler)

    def activate(self):
        for handler in self.handlers:
            handler(self)


class GLib:
    class SpawnFlags:
        SEARCH_PATH = 1

    started = []

    @staticmethod
    def spawn_async(argv, flags):
        GLib.started.append((argv, flags))


class Location:
    def __init__(self, path):
        self.path = path

    def get_path(self):
        return self.path


class FileInfo:
    def __init__(self, path, scheme="file", folder=True):
        self.path = path
        self.scheme = scheme
        self.folder = folder

    def get_uri_scheme(self):
        return self.scheme

    def is_directory(self):
        return self.folder

    def get_location(self):
        return Location(self.path)


def load_extension(path):
    repository = types.ModuleType("gi.repository")
    repository.GLib = GLib
    repository.GObject = types.SimpleNamespace(GObject=type("GObject", (), {}))
    repository.Nautilus = types.SimpleNamespace(
        MenuProvider=type("MenuProvider", (), {}), MenuItem=MenuItem)
    gi = types.ModuleType("gi")
    gi.repository = repository
    sys.modules["gi"] = gi
    sys.modules["gi.repository"] = repository
    spec = importlib.util.spec_from_file_location("quillory_nautilus", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


PHOTOS = FileInfo("/home/user/Photos")

# name: (how Nautilus asks, what it passes, the folder the item starts quillory on or None)
CASES = {
    "OneLocalFolder": ("file", [PHOTOS], "/home/user/Photos"),
    "OneLocalFolderWithTheWindowFirst": ("file-window", [PHOTOS], "/home/user/Photos"),
    "TwoFolders": ("file", [PHOTOS, FileInfo("/home/user/Music")], None),
    "NothingSelected": ("file", [], None),
    "AFile": ("file", [FileInfo("/home/user/a.jpg", folder=False)], None),
    "ARemoteFolder": ("file", [FileInfo("/photos", scheme="sftp")], None),
    "TheFolderShown": ("background", PHOTOS, "/home/user/Photos"),
    "TheFolderShownWithTheWindowFirst": ("background-window", PHOTOS, "/home/user/Photos"),
    "ARemoteFolderShown": ("background", FileInfo("/photos", scheme="sftp"), None),
}


class NautilusExtensionTest(unittest.TestCase):
    def test_offers_one_item_for_one_local_folder_and_starts_quillory_on_it(self):
        provider = EXTENSION.QuilloryMenuProvider()
        for name, (kind, passed, folder) in CASES.items():
            with self.subTest(name):
                window = object()
                items = {
                    "file": lambda: provider.get_file_items(passed),
                    "file-window": lambda: provider.get_file_items(window, passed),
                    "background": lambda: provider.get_background_items(passed),
                    "background-window": lambda: provider.get_background_items(window, passed),
                }[kind]()
                GLib.started.clear()
                if folder is None:
                    self.assertEqual(items, [])
                    continue
                self.assertEqual([item.label for item in items], [LABEL])
                self.assertEqual(GLib.started, [], "nothing starts before the item is chosen")
                items[0].activate()
                self.assertEqual(GLib.started, [(["quillory", folder], GLib.SpawnFlags.SEARCH_PATH)])

    def test_items_have_names_of_their_own(self):
        provider = EXTENSION.QuilloryMenuProvider()
        names = {provider.get_file_items([PHOTOS])[0].name,
                 provider.get_background_items(PHOTOS)[0].name}
        self.assertEqual(len(names), 2)
        self.assertTrue(all(name.startswith("Quillory::") for name in names))


if __name__ == "__main__":
    EXTENSION = load_extension(sys.argv.pop(1))
    unittest.main(verbosity=2)
