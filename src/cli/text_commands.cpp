#include "cli.h"

QList<CliCommand> textCommands()
{
    return {};
}
