# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
"""Nautilus's action on one local folder, and on the folder shown: "Переименовать файлы в
Quillory" starts quillory FOLDER. Read by nautilus-python (python3-nautilus) from its
extensions folder; without it the file is never loaded."""

from gi.repository import GLib, GObject, Nautilus

LABEL = "Переименовать файлы в Quillory"


def local_folder(item):
    """The path of item when it is a folder on a local file system, else None."""
    if item.get_uri_scheme() != "file" or not item.is_directory():
        return None
    location = item.get_location()
    return location.get_path() if location is not None else None


def start_quillory(folder):
    # Not waited for: GLib reaps the child itself.
    GLib.spawn_async(["quillory", folder], flags=GLib.SpawnFlags.SEARCH_PATH)


class QuilloryMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    def _items(self, name, folder):
        if folder is None:
            return []
        item = Nautilus.MenuItem(name=name, label=LABEL)
        item.connect("activate", lambda _item: start_quillory(folder))
        return [item]

    # nautilus-python 4 (Nautilus 43 and later) passes the files alone, earlier versions the
    # window first.
    def get_file_items(self, *arguments):
        files = arguments[-1]
        if len(files) != 1:
            return []
        return self._items("Quillory::RenameFilesOfFolder", local_folder(files[0]))

    def get_background_items(self, *arguments):
        return self._items("Quillory::RenameFilesHere", local_folder(arguments[-1]))
