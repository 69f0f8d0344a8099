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
</TS>
