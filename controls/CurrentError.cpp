// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/CurrentError.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <new>
#include <typeinfo>

QString currentErrorMessage()
{
    try {
        // Rethrowing the exception in flight lets the catch clauses sort it by type; bad_alloc
        // comes before std::exception, from which it derives, so it gets the fixed message.
        throw;
    } catch (const std::bad_alloc &) {
        return QString::fromLatin1(OutOfMemoryMessage);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QString::fromLatin1(UnknownErrorMessage);
    }
}

QString currentErrorKind()
{
    // Null when no exception is being handled.
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, freed here with free; when it fails, status is
    // nonzero and the mangled name is shown as is.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type->name());
}
