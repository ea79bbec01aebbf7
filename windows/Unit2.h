#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "browsing/ScreenshotView.h"

class ScreenshotImage;

// Form2: one program's screenshot at its natural size, titled with the
// program's name; shown modally over the main window. Escape closes it, as
// the close box does. The browsing logic decodes the picture; this shows it.
class TForm2 : public QDialog, public browsing::ScreenshotView {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    ScreenshotImage* Image1;  // the screenshot at its natural size

    void SetCaption(const std::string& name) override;
    void ShowPicture(std::unique_ptr<pictures::Picture> picture) override;
    int ImageWidth() const override;
    int ImageHeight() const override;
    void SetClientHeight(int height) override;
    void SetClientWidth(int width) override;
    void SetLeft(int left) override;
    void SetTop(int top) override;
    void ShowModal() override;
};
