#pragma once

#include "daw/commands/Command.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace tandrel {

// A command made of child commands run one after another; the first failure (or exception)
// stops it. Children keep their own facade and progress; the composite reports none.
class LegacyCompositeCommand : public Command<void> {
public:
    const std::vector<std::unique_ptr<CommandBase>>& commands() const { return m_commands; }

protected:
    LegacyCompositeCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::unique_ptr<CommandBase>> commands)
        : Command<void>(std::move(facade))
        , m_commands(std::move(commands))
    {
    }

    QCoro::Task<CommandResult<void>> run() override;

    // Runs just before the child at `index`, once the children before it succeeded; it may put
    // another command in that child's place (through mutableCommands), for a step that depends on
    // what the earlier ones did. What it raises fails the composite like a child's error.
    virtual QCoro::Task<void> beforeChild(std::size_t index);

    std::vector<std::unique_ptr<CommandBase>>& mutableCommands() { return m_commands; }

private:
    std::vector<std::unique_ptr<CommandBase>> m_commands;
};

} // namespace tandrel
