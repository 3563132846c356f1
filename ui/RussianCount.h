// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// The three forms a Russian noun takes after a number, in the case the sentence wants:
// one (1, 21, 101), few (2-4, 22-24) and many (0, 5-20, 25-30, 111-114).
struct NounForms
{
    const char *one;
    const char *few;
    const char *many;
};

// "3 файлам", "21 копию": the number and the form of noun it takes.
QString countOf(std::uint64_t count, const NounForms &noun);

// The forms used in the program's sentences.
inline constexpr NounForms FilesGenitive{"файла", "файлов", "файлов"}; // из 2 файлов
inline constexpr NounForms FilesDative{"файлу", "файлам", "файлам"};   // 2 файлам
inline constexpr NounForms FilesAccusative{"файл", "файла", "файлов"}; // вернуть 2 файла
inline constexpr NounForms CopiesAccusative{"копию", "копии", "копий"};
