<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>hiddfu_worker</name>
    <message>
        <source>Firmware package %1 is invalid</source>
        <translation>Пакет прошивки %1 повреждён</translation>
    </message>
    <message>
        <source>%1 is not a firmware package</source>
        <translation>%1 не является пакетом прошивки</translation>
    </message>
    <message>
        <source>Incompatible hardware detected.
%1 firmware package is designed for a different board</source>
        <translation>Обнаружено несовместимое оборудование.
Пакет прошивки %1 предназначен для другой платы</translation>
    </message>
    <message>
        <source>Cannot read from %1: %2</source>
        <translation>Не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>The firmaware %1 is %2 bytes bigger than the maximum amount of space available.</source>
        <translation>Прошивка %1 на %2 байт больше, чем доступное место.</translation>
    </message>
    <message>
        <source>The device is busy. Please try again later.</source>
        <translation>Устройство занято. Повторите попытку позже.</translation>
    </message>
    <message>
        <source>Data package %1 is invalid</source>
        <translation>Пакет данных %1 повреждён</translation>
    </message>
    <message>
        <source>Error reading from %1: %2</source>
        <translation>Ошибка чтения из %1: %2</translation>
    </message>
    <message>
        <source>File %1 is not a data package</source>
        <translation>Файл %1 не является пакетом данных</translation>
    </message>
    <message>
        <source>Corrupted package - no data</source>
        <translation>Пакет повреждён — нет данных</translation>
    </message>
    <message>
        <source>No data in the package</source>
        <translation>В пакете нет данных</translation>
    </message>
    <message>
        <source>File %1 is corrupted (data missing)</source>
        <translation>Файл %1 повреждён (отсутствуют данные)</translation>
    </message>
    <message>
        <source>File %1 is corrupted (entry data missing)</source>
        <translation>Файл %1 повреждён (отсутствуют данные записи)</translation>
    </message>
</context>
<context>
    <name>hiddfu_usb_worker</name>
    <message>
        <source>Please specifiy a device to connect to</source>
        <translation>Пожалуйста, укажите устройство для подключения</translation>
    </message>
    <message>
        <source>Cannot get status - no handle</source>
        <translation>Невозможно получить состояние — нет подключения</translation>
    </message>
    <message>
        <source>Status request error</source>
        <translation>Ошибка запроса состояния</translation>
    </message>
    <message>
        <source>Cannot get device info - no handle</source>
        <translation>Невозможно получить сведения об устройстве — нет подключения</translation>
    </message>
    <message>
        <source>GET INFO error</source>
        <translation>Ошибка GET INFO</translation>
    </message>
    <message>
        <source>Cannot reboot - not connected</source>
        <translation>Невозможно перезапустить — нет подключения</translation>
    </message>
    <message>
        <source>Reboot request failure</source>
        <translation>Сбой запроса перезапуска</translation>
    </message>
    <message>
        <source>Device config storage has been erased</source>
        <translation>Хранилище конфигурации устройства стёрто</translation>
    </message>
    <message>
        <source>Cannot erase - not connected</source>
        <translation>Невозможно стереть — нет подключения</translation>
    </message>
    <message>
        <source>prepare storage cleanup</source>
        <translation>подготовка очистки хранилища</translation>
    </message>
    <message>
        <source>Erasing</source>
        <translation>Стирание</translation>
    </message>
    <message>
        <source>Flashing</source>
        <translation>Запись</translation>
    </message>
    <message>
        <source>No active connection</source>
        <translation>Нет активного подключения</translation>
    </message>
    <message>
        <source>Cannot read from %1: %2</source>
        <translation>Невозможно прочитать %1: %2</translation>
    </message>
    <message>
        <source>the firmware file is invalid</source>
        <translation>файл прошивки повреждён</translation>
    </message>
    <message>
        <source>erase</source>
        <translation>стирание</translation>
    </message>
    <message>
        <source>aborted</source>
        <translation>прервано</translation>
    </message>
    <message>
        <source>cannot read the firmware file</source>
        <translation>невозможно прочитать файл прошивки</translation>
    </message>
    <message>
        <source>data transfer</source>
        <translation>передача данных</translation>
    </message>
    <message>
        <source>stopped flashing at %1 - internal error %2</source>
        <translation>запись остановлена на %1 — внутренняя ошибка %2</translation>
    </message>
    <message>
        <source>The fast flash interface is not supported - fallback to the slower one</source>
        <translation>Быстрый интерфейс записи не поддерживается — используется более медленный</translation>
    </message>
</context>
</TS>
