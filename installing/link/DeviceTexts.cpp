/*
 * Builds the Russian wording for link failures, device errors, drive media, sizes and install
 * outcomes. The functions keep no state and call nothing on the device, so they can be used in any
 * order. Failure and error texts come as short fragments without a capital or full stop, because
 * sentence builders such as NoAnswerText, SurveyFailedText and WriteFailedText put them after a
 * colon and add the stop themselves. Drive letters, path lists and sizes go through shared
 * helpers, so they look the same in every sentence.
 */
#include "installing/link/DeviceTexts.h"

#include <cstdio>

namespace installing::link {

namespace {

std::string DriveName(char drive)
{
    return std::string(1, drive) + ":";
}

// Puts the separator before each item once some text has been gathered, so one item stands alone
// and three read "a, b, c". An empty list gives an empty string, which would leave the calling
// sentence with nothing after its colon.
std::string Listed(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// One decimal, with the comma Russian writes.
std::string OneDecimal(double value)
{
    // Room to spare: the largest 64-bit byte count, shown in megabytes, takes 14 digits, a
    // separator and one decimal.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string shown = text;
    for (char& c : shown)
        c = c == '.' ? ',' : c;
    return shown;
}

}  // namespace

// LinkFailure stores this text as the status's user message. The switch has no default, so a
// compiler can warn when a new Failure has no wording; the return after it covers a value outside
// the enum.
std::string FailureText(Failure failure)
{
    switch (failure) {
    case Failure::None: return "";
    case Failure::NoNcpd: return "ncpd не запущен: без него нет связи с карманным компьютером";
    case Failure::NoDevice: return "карманный компьютер не подключён к ncpd";
    case Failure::DeviceGone: return "связь с карманным компьютером прервалась";
    case Failure::TimedOut: return "карманный компьютер не ответил вовремя";
    case Failure::NotNcpd: return "на порту ncpd отвечает другая программа";
    case Failure::Refused: return "ncpd не смог связаться со службой карманного компьютера";
    case Failure::Device: return "карманный компьютер отказал";
    case Failure::Cancelled: return "прервано";
    case Failure::Local: return "имя нельзя передать на карманный компьютер";
    }
    return "";
}

// The number shows only for errors with no wording of their own: Other breaks out of the switch to
// the last line, so code 5 reads "ошибка устройства 5". For the named errors `code` is ignored.
std::string DeviceErrorText(DeviceError error, int32_t code)
{
    switch (error) {
    case DeviceError::None: return "";
    case DeviceError::NotFound: return "нет такого файла";
    case DeviceError::PathNotFound: return "нет такой папки";
    case DeviceError::Exists: return "такой файл уже есть";
    // Names both causes because EPOC reports either with the same error, while SIBO's
    // write-protected medium has its own text just below.
    case DeviceError::AccessDenied: return "запись запрещена: диск защищён от записи или файл только для чтения";
    case DeviceError::WriteProtected: return "диск защищён от записи";
    case DeviceError::DiskFull: return "на диске устройства нет места";
    case DeviceError::BadName: return "устройство не принимает такое имя";
    case DeviceError::InUse: return "файл занят программой на устройстве";
    case DeviceError::NotReady: return "диск не готов: нет такого диска или в нём нет карты";
    case DeviceError::EndOfFile: return "файл кончился раньше";
    case DeviceError::NotSupported: return "устройство этого не умеет";
    case DeviceError::Other: break;
    }
    return "ошибка устройства " + std::to_string(code);
}

std::string StartNcpdLine()
{
    return "Запустите ncpd (пакет plptools): через него идёт связь с карманным компьютером по кабелю.";
}

std::string ConnectDeviceLine()
{
    return "Подключите кабель к карманному компьютеру и включите на нём связь с ПК: ncpd запущен, но устройство "
           "не отвечает.";
}

std::string NotNcpdLine(const std::string& address)
{
    return "По адресу " + address + " отвечает не ncpd: проверьте DISCSHELL_NCPD_PORT.";
}

// The name goes in brackets only when there is one: an empty machineName gives "Подключён
// карманный компьютер EPOC." with no empty pair. Any kind other than Epoc reads as SIBO.
std::string DeviceAnswersLine(DeviceKind kind, const std::string& machineName)
{
    const std::string what = kind == DeviceKind::Epoc ? "EPOC" : "SIBO";
    return "Подключён карманный компьютер " + what + (machineName.empty() ? "" : " (" + machineName + ")") + ".";
}

// Unknown gives an empty string, unlike NotPresent, which has words of its own, so a caller must
// be ready to show no medium at all.
std::string MediaText(Media media)
{
    switch (media) {
    case Media::NotPresent: return "нет носителя";
    case Media::Unknown: return "";
    case Media::Floppy: return "дискета";
    case Media::Disk: return "карта памяти";
    case Media::CdRom: return "компакт-диск";
    case Media::Ram: return "оперативная память";
    case Media::Flash: return "флэш-память";
    case Media::Rom: return "ПЗУ";
    case Media::Remote: return "сетевой диск";
    }
    return "";
}

// `reason` must come without a final full stop, since one is added here.
std::string NoAnswerText(const std::string& reason)
{
    return "Устройство недоступно: " + reason + ".";
}

std::string BusyText()
{
    return "На устройство уже идёт установка: дождитесь её конца.";
}

// Picks the unit by powers of 1024: 1023 stays in whole bytes, 1024 becomes "1,0 КБ", 1536 becomes
// "1,5 КБ" and 1048576 becomes "1,0 МБ". Megabytes are the largest unit, so bigger sizes just get
// longer numbers.
std::string BytesText(uint64_t bytes)
{
    if (bytes < 1024) {
        const uint64_t last = bytes % 10;
        const uint64_t lastTwo = bytes % 100;
        // Russian takes "байта" after a number ending in 2, 3 or 4, except one ending in 12, 13 or
        // 14. So 22 gives "22 байта", but 512 has last 2 and lastTwo 12 and gives "512 байт".
        const char* unit = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "байта" : "байт";
        return std::to_string(bytes) + " " + unit;
    }
    if (bytes < 1024 * 1024)
        return OneDecimal(static_cast<double>(bytes) / 1024) + " КБ";
    return OneDecimal(static_cast<double>(bytes) / (1024 * 1024)) + " МБ";
}

// An empty string means that program and device match; a caller can test for that before going on
// to write.
std::string WrongKindText(bool planForSibo, DeviceKind device)
{
    if (planForSibo && device == DeviceKind::Epoc)
        return "Эта программа для SIBO, а подключён карманный компьютер EPOC.";
    if (!planForSibo && device == DeviceKind::Sibo)
        return "Эта программа для EPOC, а подключён карманный компьютер SIBO.";
    return "";
}

std::string FoldersNotForDeviceText()
{
    return "Старые программы на устройство не устанавливаются: распакуйте их в папку и перенесите вручную.";
}

std::string NoSuchDriveText(char drive)
{
    return "На устройстве нет диска " + DriveName(drive) + ".";
}

std::string DriveReadOnlyText(char drive)
{
    return "Диск " + DriveName(drive) + " устройства защищён от записи.";
}

// Both sizes pass through BytesText and are rounded to one decimal, so the sentence is for reading
// and the exact comparison belongs to the caller.
std::string NotEnoughRoomText(char drive, uint64_t needed, uint64_t free)
{
    return "На диске " + DriveName(drive) + " устройства не хватает места: нужно " + BytesText(needed) + ", свободно " +
           BytesText(free) + ".";
}

std::string UnspellableNameText(const std::string& path)
{
    return "Имя " + path + " нельзя записать на устройство: в кодировке Windows-1251 нет его букв.";
}

std::string NotEightDotThreeText(const std::string& path)
{
    return "Имя " + path + " не подходит для SIBO: не больше 8 знаков и 3 в расширении.";
}

std::string OtherFileThereText(const std::string& path)
{
    return "На устройстве уже есть другой файл " + path + ": установка не заменяет файлы других программ.";
}

std::string FolderInTheWayText(const std::string& path)
{
    return "На устройстве на месте файла " + path + " папка.";
}

std::string FileInTheWayText(const std::string& folder)
{
    return "На устройстве на месте папки " + folder + " файл.";
}

std::string MissingRequisitesText(const std::vector<std::string>& names)
{
    return "Сначала установите на устройство: " + Listed(names) + ".";
}

std::string SurveyFailedText(const std::string& reason)
{
    return "Не удалось узнать, что есть на устройстве: " + reason + ".";
}

std::string InstalledText(const std::string& name)
{
    return "Установлено на устройство: " + name;
}

std::string WriteFailedText(const std::string& path, const std::string& reason)
{
    return "Не удалось записать " + path + ": " + reason + ".";
}

std::string CancelledText()
{
    return "Установка прервана.";
}

std::string CleanedUpText()
{
    return "Записанное удалено с устройства.";
}

// Expects at least one path, as the sentence has no wording for an empty list.
std::string LeftOnDeviceText(const std::vector<std::string>& paths)
{
    return "На устройстве остались: " + Listed(paths) + ".";
}

}  // namespace installing::link
