/*
 * Translates between the QString paths of a Qt dialog and the raw bytes of file names. On the way
 * out a chosen path is rebuilt part by part, each part being looked up in the folder whose bytes
 * were settled just before it. On the way in a start folder is cut where decoding would lose
 * bytes.
 */
#include "DialogFileName.h"

#include "Exceptions.h"

#include <QFile>
#include <QStringList>
#include <dirent.h>
#include <memory>
#include <set>

namespace {

// The names of a folder, as bytes; none when it cannot be read.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    return names;
}

// The bytes of `part` in `folder`.
std::string bytesOf(const QString& part, const std::string& folder, const std::string& suggested,
                    const QString& chosen) {
    if (!part.contains(QChar::ReplacementCharacter))
        return QFile::encodeName(part).toStdString(); // valid UTF-8 reads one way only
    // A set, so a suggested name that already exists in the folder counts once and does not look
    // ambiguous.
    std::set<std::string> candidates = namesIn(folder);
    if (!suggested.empty())
        candidates.insert(suggested);
    std::string match;
    int matches = 0;
    for (const std::string& name : candidates) {
        if (QFile::decodeName(QByteArray::fromStdString(name)) == part) {
            match = name;
            ++matches;
        }
    }
    if (matches > 1)
        throw Exception("Cannot create file " + chosen.toStdString() +
                        ": several names in its folder read the same");
    return matches == 1 ? match : QFile::encodeName(part).toStdString();
}

} // namespace

std::string FileNameFromDialog(const QString& chosen, const std::string& suggested) {
    const QStringList parts = chosen.split('/');
    // Relative paths are built from "." so that the first part has a folder to be looked up in:
    // "a/b" grows as "./a", "./a/b" and loses its first two characters at the end.
    std::string path = chosen.startsWith('/') ? "" : ".";
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        bool last = i == parts.size() - 1;
        std::string folder = path.empty() ? "/" : path;
        path += "/" + bytesOf(parts[i], folder, last ? suggested : std::string(), chosen);
    }
    if (!chosen.startsWith('/'))
        path.erase(0, 2); // "./"
    return path;
}

DialogStart DialogStartFor(const std::string& folder) {
    // Tests ever longer prefixes, each ending before a '/' or at the end, and stops at the first
    // that changes in a round trip through QString. For "/a/\xE9/b" the prefix "/a" passes and
    // "/a/\xE9" fails, giving folder "/a" and rest "\xE9/b".
    for (std::size_t end = 0; end < folder.size();) {
        std::size_t next = folder.find('/', end + 1);
        if (next == std::string::npos)
            next = folder.size();
        QByteArray bytes = QByteArray::fromStdString(folder.substr(0, next));
        if (QFile::encodeName(QFile::decodeName(bytes)) != bytes) {
            std::string rest = folder.substr(end == 0 ? 0 : end + 1);
            // With end still 0 the very first part failed: an absolute path then starts at "/", a
            // relative one at an empty folder.
            return {end == 0 ? std::string(folder.starts_with('/') ? "/" : "")
                             : folder.substr(0, end),
                    rest.starts_with('/') ? rest.substr(1) : rest};
        }
        end = next;
    }
    return {folder, {}};
}
