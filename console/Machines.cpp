// Managing the machines from the window: adding and removing remote machines (the
// configuration file and the tree at once); the About box that names what is in use, and help.
#include "Console.h"

#include "AddMachineDialog.h"
#include "ConsoleTexts.h"
#include "MachineNames.h"
#include "MainFrame.h"
#include "StoreSeed.h"

#include <QXCompM.h>

namespace qx::console {

bool Console::AddMachine(const std::string& host, const std::string& domain, std::string& error) {
    const bool hu = Hungarian();
    if (!IsHostName(host)) {
        error = Fill(Say(Text::BadMachineName, hu), {host});
        return false;
    }
    if (!IsDomainName(domain)) {
        error = Fill(Say(Text::BadDomainName, hu), {domain});
        return false;
    }
    // This machine under its own name reaches the same settings as "This machine".
    if (m_targets.Find(host, domain) || SameName(host, m_targets.All().front().host)) {
        error = Fill(Say(Text::DuplicateMachine, hu), {host + " (" + domain + ")"});
        return false;
    }
    // The file as it is now, so that an edit made beside the console is kept.
    std::string why;
    std::optional<ConsoleConfig> file = LoadConfig(m_settings.configPath, why);
    if (!file) {
        error = Fill(Say(Text::ConfigNotSaved, hu), {why});
        return false;
    }
    file->remotes.push_back({host, domain});
    if (!SaveConfig(m_settings.configPath, *file, why)) {
        error = Fill(Say(Text::ConfigNotSaved, hu), {why});
        return false;
    }
    m_config.remotes.push_back({host, domain});
    m_targets.Add({host, domain});
    // The new machine's section as an installer leaves it; a store that cannot be written
    // now is reported, and the machine stays (its page says what it reads).
    if (!SeedSection(SectionPath(m_targets.All().back()), why))
        Message(why, MB_OK | MB_ICONEXCLAMATION);
    if (m_frame)
        m_frame->FillTree();
    return true;
}

bool Console::RemoveMachine(size_t index, std::string& error) {
    if (index == 0 || index >= m_targets.All().size()) {
        error = Say(Text::NothingToRemove, Hungarian());
        return false;
    }
    const Target t = m_targets.All()[index];
    std::string why;
    std::optional<ConsoleConfig> file = LoadConfig(m_settings.configPath, why);
    if (file) {
        std::erase_if(file->remotes, [&](const RemoteMachine& r) {
            return SameName(r.host, t.host) && SameName(r.domain, t.domain);
        });
        if (SaveConfig(m_settings.configPath, *file, why))
            why.clear();
    }
    if (!why.empty()) {
        error = Fill(Say(Text::ConfigNotSaved, Hungarian()), {why});
        return false;
    }
    std::erase_if(m_config.remotes, [&](const RemoteMachine& r) {
        return SameName(r.host, t.host) && SameName(r.domain, t.domain);
    });
    m_targets.Remove(index);
    if (m_frame)
        m_frame->FillTree();
    return true;
}

void Console::AddMachineAsked() {
    HWND owner = m_frame ? m_frame->GetSafeHwnd() : nullptr;
    // The check adds the machine, so that a name refused for any reason leaves the dialog open.
    AskMachine(owner, Hungarian(), [this](const RemoteMachine& m) {
        std::string error;
        return AddMachine(m.host, m.domain, error) ? std::string() : error;
    });
}

void Console::RemoveMachineAsked() {
    const size_t index = m_targets.CurrentIndex();
    const bool hu = Hungarian();
    if (index == 0) {
        Message(Say(Text::NothingToRemove, hu), MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::string question = Fill(Say(Text::RemoveQuestion, hu), {TargetLabel(index)});
    if (::MessageBoxA(m_frame ? m_frame->GetSafeHwnd() : nullptr, question.c_str(),
                      Say(Text::TitleApp, hu), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The page leaves the machine first, as a switch to this machine would.
    if (!MayLeaveTarget(0))
        return;
    SelectTarget(0);
    std::string error;
    if (!RemoveMachine(index, error))
        Message(error, MB_OK | MB_ICONEXCLAMATION);
}

void Console::ShowAbout() {
    const bool hu = Hungarian();
    std::string text = Fill(Say(Text::AboutText, hu), {ConsoleVersion(), CQxCompMan().StoreFile(),
                                                       m_settings.configPath.string()});
    Message(text, MB_OK | MB_ICONINFORMATION);
}

void Console::ShowHelp() {
    static const char kHelp[] =
#include "ConsoleHelp.inc"
        ;
    if (m_showText && m_showText(Say(Text::HelpTitle, Hungarian()), kHelp))
        return;
    ShowAbout();
}

} // namespace qx::console
