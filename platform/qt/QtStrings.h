#pragma once
// Between the program's byte strings (UTF-8 texts, file names as the file
// system spells them) and Qt's strings.

#include <QFile>
#include <QString>
#include <string>

inline QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

// A file name for display; names that are not valid UTF-8 show their
// undecodable bytes as replacement characters.
inline QString FileNameToQString(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}
