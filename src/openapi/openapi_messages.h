/*
 * Holds the texts an OpenAPI import adds to its report. Each is given first in English, then in
 * Russian. A name in braces is a placeholder that the code reporting the note fills in by that
 * name, as refs.note does with "name" or "n".
 */
#pragma once

#include "lib/language.h"

// What an OpenAPI import reports beside the collection importer's own texts.
namespace qd::openapi::msg {

// {v} is the version as the document writes it.
inline constexpr LocalizedText kUnsupportedVersion{
    "OpenAPI version {v} is not supported; import versions 2.0, 3.0 and 3.1",
    "Версия OpenAPI {v} не поддерживается: импортируются версии 2.0, 3.0 и 3.1"};
// Raised only for 2.0 and 3.0 descriptions; 3.1 may omit paths.
inline constexpr LocalizedText kNoPaths{"Broken OpenAPI description: it has no paths",
                                        "Повреждённое описание OpenAPI: в нём нет путей"};
inline constexpr LocalizedText kPathsNotObject{
    "Broken OpenAPI description: paths is not an object",
    "Повреждённое описание OpenAPI: paths не является объектом"};
inline constexpr LocalizedText kInfoNotObject{
    "Broken OpenAPI description: info is not an object",
    "Повреждённое описание OpenAPI: info не является объектом"};
// {ref} in the reference messages is the $ref text itself.
inline constexpr LocalizedText kMissingRef{"Reference {ref} points to nothing; it is left out",
                                           "Ссылка {ref} никуда не ведёт: она пропущена"};
inline constexpr LocalizedText kExternalRef{
    "Reference {ref} points to another file, which is not read; it is left out",
    "Ссылка {ref} ведёт в другой файл, он не читается: ссылка пропущена"};
inline constexpr LocalizedText kRefCycle{"Reference {ref} leads back to itself; the cycle is cut",
                                         "Ссылка {ref} ведёт сама к себе: цикл прерван"};
inline constexpr LocalizedText kSampleDepth{"The example body is cut at nesting depth {n}",
                                            "Пример тела обрезан на глубине вложенности {n}"};
inline constexpr LocalizedText kSampleSize{"The example body is cut at {n} values",
                                           "Пример тела обрезан на {n} значениях"};
// {name} in the security messages is the name of a scheme.
inline constexpr LocalizedText kUnsupportedScheme{
    "Security scheme {name} is not supported; requests are sent without it",
    "Схема безопасности {name} не поддерживается: запросы отправляются без неё"};
inline constexpr LocalizedText kUnknownScheme{
    "Security scheme {name} is not defined; requests are sent without auth",
    "Схема безопасности {name} не описана: запросы отправляются без авторизации"};
inline constexpr LocalizedText kCombinedSchemes{
    "The security requirement combines several schemes; only {name} is used",
    "Требование безопасности сочетает несколько схем: используется только {name}"};
// Noted by pathWithVariables for each placeholder that is not a whole segment.
inline constexpr LocalizedText kSplitPathSegment{
    "Path parameter {name} shares a path segment with other text; fill it in by hand",
    "Параметр пути {name} делит сегмент пути с другим текстом: заполните его вручную"};
// Noted for each file row, whose src starts empty.
inline constexpr LocalizedText kFileField{
    "Form field {name} takes a file; choose one before sending",
    "Поле формы {name} принимает файл: выберите его перед отправкой"};
// {n} is the number of webhooks skipped.
inline constexpr LocalizedText kWebhooks{"Webhooks are not imported: {n}",
                                         "Вебхуки не импортируются: {n}"};
inline constexpr LocalizedText kExternalExample{
    "Example {ref} is in another file, which is not read",
    "Пример {ref} находится в другом файле, он не читается"};

}  // namespace qd::openapi::msg
