#include "cli.h"

QList<CliCommand> shareCommands()
{
    return {};
}
