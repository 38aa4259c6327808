#pragma once

#include <QString>
#include <functional>

namespace tarvik {

// Where the host takes the session's password from. Never the command line: every user of
// the computer can read that in the process list.
struct PasswordSources {
    QString file;        // a file of the user's own with mode 0600; its first line
    QString environment; // the value of TARVIK_PASSWORD, when set
    bool hasEnvironment = false;
    // Asks the person at the terminal; null when nobody can be asked.
    std::function<QString()> ask;
};

// The first source given, in the order file, environment, question. Throws Exception with
// the message the user is shown when the file is not private or no source is given.
QString sessionPassword(const PasswordSources& sources);

// The first line of a password file, which must be a regular file of the current user that
// only its owner can read or write. Throws Exception.
QString readPasswordFile(const QString& path);

// True when the file is a regular file of the current user that only its owner can read or
// write, as a file holding a password must be.
bool isPrivateFile(const QString& path);

// Reads a line from the terminal without echoing it; null when standard input is no
// terminal.
std::function<QString()> terminalQuestion(const QString& prompt);

} // namespace tarvik
