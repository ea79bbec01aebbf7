#pragma once

#include <string>

#include <QDialog>

#include "browsing/ScreenshotView.h"

class DiscRoot;
class ScreenshotImage;

// Form2: one program's screenshot at its natural size, titled with the
// program's name; shown modally over the main window. Escape closes it, as
// the close box does.
class TForm2 : public QDialog, public ScreenshotView {
    Q_OBJECT

public:
    explicit TForm2(const DiscRoot& disc, QWidget* parent = nullptr);

    ScreenshotImage* Image1;  // the screenshot at its natural size

    void SetCaption(const std::string& name) override;
    void LoadPicture(const std::string& discPath) override;
    int ImageWidth() const override;
    int ImageHeight() const override;
    void SetClientHeight(int height) override;
    void SetClientWidth(int width) override;
    void SetLeft(int left) override;
    void SetTop(int top) override;
    void ShowModal() override;

private:
    const DiscRoot& disc_;
};
