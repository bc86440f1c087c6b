#pragma once
// The two buttons of the creation tab that open the settings windows: the
// About box with the operating mode (cmdSettings) and the language dialog
// (cmdLangue).
#include <QObject>

namespace plz::ui {

class MainWindow;

class SettingsPart : public QObject {
    Q_OBJECT
public:
    explicit SettingsPart(MainWindow& window);

private:
    void ShowAbout();
    void ShowLanguages();

    MainWindow& window_;
};

} // namespace plz::ui
