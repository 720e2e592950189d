#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/app/app_context.h"
#include "core/app/data_location.h"
#include "gui/app/application.h"
#include "gui/app/guarded_application.h"
#include "gui/widgets/fonts.h"

int main(int argc, char** argv) {
    app::GuardedApplication qt(argc, argv);
    QApplication::setApplicationName("Soranote");
    ui::install_font_substitutions();
    // The toolkit's own dialogs (the colour chooser, the printer dialogs) speak Japanese too.
    QTranslator toolkit_texts;
    if (toolkit_texts.load(QLocale(QLocale::Japanese), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&toolkit_texts);
    }
    QApplication::setFont(QFont(ui::proportional_font, 10));
    // Setting the desktop entry's name lets the desktop show the menu entry's icon for the windows.
    QGuiApplication::setDesktopFileName(SORANOTE_APP_ID);
    QApplication::setApplicationVersion(SORANOTE_VERSION);
    const QString program_folder = QApplication::applicationDirPath();
    const app::DataLocation where = app::choose_data_location(program_folder, app::user_data_folder(),
                                                              app::installed_template_folder(program_folder));
    app::AppContext context(where.folder);
    context.template_folder = where.template_folder;
    app::Application application(context);
    QApplication::setWindowIcon(QIcon(":/assets/soranote.png"));
    if (!application.start()) {
        return 0;
    }
    return QApplication::exec();
}
