/*
 * Bilingual texts that the importer's report lines are built from, each holding an English and a
 * Russian form. Each form has at most one placeholder in braces, such as {e}. ImportContext::text
 * replaces it with the value given for that key, for example ctx.text(msg::kCannotReadFile, "e",
 * osErrorText(errno)).
 */
#pragma once

#include "lib/language.h"

// Every text the importer puts into its report, in both languages.
namespace qd::postman::msg {

// walkFolder gives this when opendir fails; {e} is the system error text for errno.
inline constexpr LocalizedText kCannotReadFolder{"Cannot read the folder: {e}",
                                                 "Не удалось прочитать папку: {e}"};
inline constexpr LocalizedText kCannotReadFile{"Cannot read the file: {e}",
                                               "Не удалось прочитать файл: {e}"};
// Given when stat reports a size over kMaxFileSize, or when reading passes that limit. A file met
// inside a folder is passed over without this line.
inline constexpr LocalizedText kFileTooLarge{"The file is larger than 256 MB",
                                             "Файл больше 256 МБ"};
// {e} is the error string ZipArchive::open returns.
inline constexpr LocalizedText kCannotOpenZip{"Cannot open the ZIP archive: {e}",
                                              "Не удалось открыть ZIP-архив: {e}"};
// The entry's name is unknown here, so the source is the archive name, the location separator, "#"
// and the entry's index.
inline constexpr LocalizedText kCannotReadArchive{"Cannot read from the archive: {e}",
                                                  "Не удалось прочитать из архива: {e}"};
// Used both when reading an entry fails and when the running total would pass kMaxArchiveUnpacked.
// In the second case {e} is the fixed English kArchiveTooLargeText, even in Russian.
inline constexpr LocalizedText kCannotUnpack{"Cannot unpack: {e}", "Не удалось распаковать: {e}"};
// Top-level bytes have zipLevel 0, and entries of an archive have level 1, so one ZIP inside
// another is still unpacked. A ZIP met at level 2 gets this line.
inline constexpr LocalizedText kNestedArchive{"Nested archives are not imported",
                                              "Вложенные архивы не импортируются"};
// Only inputs chosen directly get this line. Inside folders, and in archive entries, which are
// imported as inside a folder, such files are passed over silently.
inline constexpr LocalizedText kNotJsonOrZip{"Not a JSON or ZIP file", "Это не JSON и не ZIP"};
// {e} is either "recursion limit exceeded at line L column C" or the parser's message with its
// "Invalid JSON: " prefix removed.
inline constexpr LocalizedText kBrokenJson{"Broken JSON: {e}", "Повреждённый JSON: {e}"};
inline constexpr LocalizedText kBrokenYaml{"Broken YAML: {e}", "Повреждённый YAML: {e}"};
// Given for an unrecognised document, or for an array none of whose elements is recognised.
inline constexpr LocalizedText kNotPostman{"Not a Postman collection or environment",
                                           "Это не коллекция и не окружение Postman"};
inline constexpr LocalizedText kV1Collection{
    "Postman collection format v1 is not supported. Export it from Postman again as Collection "
    "v2.1.",
    "Формат коллекций Postman v1 не поддерживается. Выгрузите коллекцию из Postman заново как "
    "Collection v2.1."};
inline constexpr LocalizedText kV1Dump{
    "Old Postman data dump (v1) is not supported. Export the data again in Postman: Settings → "
    "Data → Export Data.",
    "Старая выгрузка данных Postman (v1) не поддерживается. Выгрузите данные заново в Postman: "
    "Settings → Data → Export Data."};
// planText uses this as the source name of the pasted text.
inline constexpr LocalizedText kPastedText{"Pasted text", "Вставленный текст"};
inline constexpr LocalizedText kRequestSettings{"Request settings", "Настройки запроса"};
inline constexpr LocalizedText kRequestSettingsNote{
    "Request settings kept but not applied yet: {keys}.",
    "Настройки запроса сохранены, но пока не применяются: {keys}."};

inline constexpr LocalizedText kUntitledCollection{"Untitled collection", "Коллекция без названия"};
inline constexpr LocalizedText kUntitledFolder{"Untitled folder", "Папка без названия"};
inline constexpr LocalizedText kUntitledRequest{"Untitled request", "Запрос без названия"};
inline constexpr LocalizedText kNotAnObject{"Skipped an element that is not an object",
                                            "Пропущен элемент, который не является объектом"};
inline constexpr LocalizedText kNeitherFolderNorRequest{
    "Skipped an element that is neither a folder nor a request",
    "Пропущен элемент, который не папка и не запрос"};
inline constexpr LocalizedText kRequestWithoutData{
    "The request has no data; created an empty GET request",
    "У запроса нет данных: создан пустой GET-запрос"};
inline constexpr LocalizedText kBodyModeUnsupported{
    "Body mode \"{mode}\" is not supported; the body is kept but not sent",
    "Режим тела «{mode}» не поддерживается: тело сохранено, но не отправляется"};
inline constexpr LocalizedText kBodyDisabled{
    "The body was turned off in Postman; it is kept but not sent",
    "Тело было выключено в Postman: оно сохранено, но не отправляется"};
inline constexpr LocalizedText kFileReferences{
    "{n} file reference(s) in request bodies. The paths are kept as is: make sure the files exist "
    "on this Mac.",
    "Ссылок на файлы в телах запросов: {n}. Пути сохранены как есть: проверьте, что файлы есть на "
    "этом Маке."};
inline constexpr LocalizedText kAuthFeature{"Auth: {kind}", "Авторизация: {kind}"};
inline constexpr LocalizedText kAuthNote{
    "Settings are kept, but requests are sent without this auth for now.",
    "Настройки сохранены, но пока запросы отправляются без этой авторизации."};
inline constexpr LocalizedText kPrerequestScripts{"Pre-request scripts", "Pre-request скрипты"};
inline constexpr LocalizedText kTests{"Tests", "Тесты"};
inline constexpr LocalizedText kScriptsNote{
    "Kept with the request. Quenderby does not run scripts yet.",
    "Сохранены вместе с запросом. Quenderby пока не выполняет скрипты."};
inline constexpr LocalizedText kSavedExamples{"Saved response examples",
                                              "Сохранённые примеры ответов"};
inline constexpr LocalizedText kSavedExamplesNote{
    "Kept in the data. Not shown in Quenderby yet.",
    "Сохранены в данных. Quenderby пока их не показывает."};

inline constexpr LocalizedText kUntitledEnvironment{"Untitled environment",
                                                    "Окружение без названия"};
inline constexpr LocalizedText kGlobals{"Globals", "Глобальные переменные"};

}  // namespace qd::postman::msg
