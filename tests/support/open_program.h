#pragma once

#include <map>

#include "core/app/app_context.h"
#include "gui/app/application.h"
#include "support/message_recorder.h"
#include "support/program_folder.h"

namespace testing_support {

// A test's own program folder with its database opened into a fresh state, as start-up leaves
// it, and message boxes answered by the test. Every window still open is closed when it goes.
class OpenProgram {
public:
    explicit OpenProgram(const std::vector<data::BankSubject>& bank = sample_bank(5),
                         const std::map<QString, QVariant>& settings_changes = {});
    ~OpenProgram();
    OpenProgram(const OpenProgram&) = delete;
    OpenProgram& operator=(const OpenProgram&) = delete;

    ProgramFolder folder;
    MessageRecorder messages;
    app::AppContext context;
    app::Application application;
    practice::Session& session;
    ui::ButtonTheme& theme;
};

}  // namespace testing_support
