// The reference for the workbench's start-up: a bare Qt main window of the screen's size
// with an MDI area, shown on the same platform. Once it is shown and painted (the first
// tick of a timer comes after the paints waiting) it writes "shown", its resident and peak
// memory in kB, as the workbench does with TASKORA_EXIT_WHEN_SHOWN, and ends.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea);
    window.resize(QGuiApplication::primaryScreen()->size());
    window.show();
    QTimer::singleShot(1, [] {
        long resident = 0, peak = 0;
        if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status)) {
                std::sscanf(line, "VmRSS: %ld", &resident);
                std::sscanf(line, "VmHWM: %ld", &peak);
            }
            std::fclose(status);
        }
        std::printf("shown %ld %ld\n", resident, peak);
        std::fflush(stdout);
        QApplication::quit();
    });
    return application.exec();
}
