#include "platform/hiddenarguments.h"

#include <QByteArray>
#include <cstring>

namespace hiddenarguments {

namespace {

void blank(char *value)
{
    // Same length: the kernel reports the argument area as it is, and
    // shortening it would shift the arguments after it.
    std::memset(value, '*', std::strlen(value));
}

} // namespace

int hide(int argc, char **argv, const char *option)
{
    const size_t length = std::strlen(option);
    int hidden = 0;
    for (int i = 1; i < argc; ++i) {
        char *arg = argv[i];
        if (!arg)
            continue;
        if (std::strcmp(arg, "--") == 0)
            break;
        if (std::strncmp(arg, option, length) != 0)
            continue;
        if (arg[length] == '=') {
            blank(arg + length + 1);
            ++hidden;
        } else if (arg[length] == '\0' && i + 1 < argc && argv[i + 1]) {
            // "-" means standard input: nothing secret to hide.
            if (std::strcmp(argv[i + 1], "-") != 0) {
                blank(argv[i + 1]);
                ++hidden;
            }
            ++i;
        }
    }
    return hidden;
}

QString readLine(std::FILE *from, int maxBytes)
{
    QByteArray line;
    for (int c; line.size() < maxBytes && (c = std::fgetc(from)) != EOF && c != '\n';)
        line += char(c);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line).trimmed();
}

} // namespace hiddenarguments
