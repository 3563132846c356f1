// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The author's details shown by the help window and carried by the desktop entry.
// Neutral placeholders: the host and the address live under the reserved example.org domain.
inline constexpr const char *AuthorSiteHost = "Quillory.Example.org";
inline constexpr const char *AuthorEmail = "Author@Example.org";
inline constexpr const char *AuthorFullName = "Фамилия Имя Отчество";
inline constexpr const char *AuthorTown = "Город";
