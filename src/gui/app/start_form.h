#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;

namespace app {

// The splash window: the picture for two seconds with the busy pointer, then `finished`.
class StartForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int splash_ms = 2000;
    explicit StartForm(std::function<void()> finished, QWidget* parent = nullptr);

    QTimer timer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* image_;
    std::function<void()> finished_;
};

}  // namespace app
