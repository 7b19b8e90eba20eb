/*
 * Localized texts that the HAR import reports, each an English and Russian pair in LocalizedText.
 * kFileField contains a {name} placeholder, and the note that uses it passes "name" together with
 * the form field's key.
 */
#pragma once

#include "lib/language.h"

// What a HAR import reports beside the collection importer's own texts.
namespace qd::har::msg {

inline constexpr LocalizedText kPastedName{"HAR import", "Импорт HAR"};
inline constexpr LocalizedText kEntriesNotList{
    "Broken HAR file: log.entries is not a list",
    "Повреждённый файл HAR: log.entries не является списком"};
inline constexpr LocalizedText kResponsesDropped{
    "Responses in the capture are not imported, only the requests",
    "Ответы из записи не импортируются, только запросы"};
inline constexpr LocalizedText kEntryWithoutRequest{"Skipped an entry without a request",
                                                    "Пропущена запись без запроса"};
inline constexpr LocalizedText kFileField{
    "Form field {name} carried a file in the capture; choose the file again before sending",
    "Поле формы {name} передавало файл: выберите файл заново перед отправкой"};

}  // namespace qd::har::msg
