#pragma once
// The main window's picture button cmdImporterImage: it opens the
// vectorisation window (VectoriseWindow) modally, with the captions of the
// current language applied first. The window hands its outlines to the
// source preview itself when it closes.
#include <functional>

#include <QObject>

namespace plz::ui {

class MainWindow;
class VectoriseWindow;

class VectorisePart : public QObject {
    Q_OBJECT
public:
    explicit VectorisePart(MainWindow& window);
    ~VectorisePart() override;

    // How the window is run: modally in the program; tests drive it instead.
    std::function<void(VectoriseWindow&)> RunWindow;

    void OpenWindow();

private:
    MainWindow& window_;
};

} // namespace plz::ui
