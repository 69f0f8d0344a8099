<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
        <name>NVTachRA</name>
        <message>
            <source>Please specify at least 2 points</source>
            <translation>Укажите не менее 2 точек</translation>
        </message>
        <message>
            <source>Duty values must not repeat!</source>
            <translation>Значения скважности не должны повторяться!</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>Invalid Data</source>
            <translation>Неверные данные</translation>
        </message>
        <message>
            <source>Duplicate duty value %1</source>
            <translation>Повторяющееся значение скважности %1</translation>
        </message>
        <message>
            <source>The data in the table is invalid. %1</source>
            <translation>Данные в таблице неверны. %1</translation>
        </message>
        <message>
            <source>Too many points</source>
            <translation>Слишком много точек</translation>
        </message>
    </context>
<context>
        <name>RPMCurveModel</name>
        <message>
            <source>%1% -&gt; %2rpm</source>
            <translation>%1% -&gt; %2 об/мин</translation>
        </message>
        <message>
            <source>Duty, %</source>
            <translation>Скважность, %</translation>
        </message>
        <message>
            <source>Speed, rpm</source>
            <translation>Скорость, об/мин</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>Norvane Tachra2 (fw &gt;= 2.0) configuration utility</source>
            <translation>Утилита настройки Norvane Tachra2 (прошивка &gt;= 2.0)</translation>
        </message>
        <message>
            <source>Force the application to use the dark theme.</source>
            <translation>Принудительно использовать тёмную тему.</translation>
        </message>
        <message>
            <source>Set UI language to &lt;lang&gt;.</source>
            <translation>Установить язык интерфейса &lt;lang&gt;.</translation>
        </message>
        <message>
            <source>Reset all settings.</source>
            <translation>Сбросить все настройки.</translation>
        </message>
        <message>
            <source>Run in DFU mode.</source>
            <translation>Запустить в режиме DFU.</translation>
        </message>
        <message>
            <source>Reset settings</source>
            <translation>Сброс настроек</translation>
        </message>
        <message>
            <source>Are you sure you want to reset &lt;b&gt;all&lt;/b&gt; settings?&lt;br&gt;This operation cannot be undone!</source>
            <translation>Вы уверены, что хотите сбросить &lt;b&gt;все&lt;/b&gt; настройки?&lt;br&gt;Эту операцию нельзя отменить!</translation>
        </message>
        <message>
            <source>Settings have been cleared</source>
            <translation>Настройки сброшены</translation>
        </message>
    </context>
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
        <name>hiddfu_uart_worker</name>
        <message>
            <source>Serial port is not set - cannot connect</source>
            <translation>Последовательный порт не задан — подключение невозможно</translation>
        </message>
        <message>
            <source>Cannot connect to %1</source>
            <translation>Не удаётся подключиться к %1</translation>
        </message>
        <message>
            <source>Cannot get status - no handle</source>
            <translation>Не удаётся получить состояние — нет подключения</translation>
        </message>
        <message>
            <source>Status request error</source>
            <translation>Ошибка запроса состояния</translation>
        </message>
        <message>
            <source>Cannot get device info - no handle</source>
            <translation>Не удаётся получить сведения об устройстве — нет подключения</translation>
        </message>
        <message>
            <source>GET INFO error</source>
            <translation>Ошибка запроса сведений (GET INFO)</translation>
        </message>
        <message>
            <source>No active connection</source>
            <translation>Нет активного подключения</translation>
        </message>
        <message>
            <source>Cannot read from %1: %2</source>
            <translation>Не удаётся прочитать %1: %2</translation>
        </message>
        <message>
            <source>the firmware file is invalid</source>
            <translation>файл прошивки повреждён</translation>
        </message>
        <message>
            <source>Medium busy</source>
            <translation>Линия занята</translation>
        </message>
        <message>
            <source>erase</source>
            <translation>стирание</translation>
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
            <source>aborted</source>
            <translation>прервано</translation>
        </message>
        <message>
            <source>cannot read the firmware file</source>
            <translation>не удаётся прочитать файл прошивки</translation>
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
            <source>Cannot reboot - not connected</source>
            <translation>Перезапуск невозможен — нет подключения</translation>
        </message>
        <message>
            <source>Reboot request failure</source>
            <translation>Ошибка запроса перезапуска</translation>
        </message>
        <message>
            <source>Device config storage has been erased</source>
            <translation>Хранилище настроек устройства стёрто</translation>
        </message>
        <message>
            <source>Cannot erase - not connected</source>
            <translation>Стирание невозможно — нет подключения</translation>
        </message>
        <message>
            <source>prepare storage cleanup</source>
            <translation>подготовка очистки хранилища</translation>
        </message>
    </context>
<context>
        <name>RPMCurveModel</name>
        <message>
            <source>Force the application to use the dark theme.</source>
            <translation>Принудительно использовать тёмную тему.</translation>
        </message>
        <message>
            <source>Set UI language to &lt;lang&gt;.</source>
            <translation>Установить язык интерфейса &lt;lang&gt;.</translation>
        </message>
        <message>
            <source>Reset all settings.</source>
            <translation>Сбросить все настройки.</translation>
        </message>
        <message>
            <source>Run in DFU mode.</source>
            <translation>Запустить в режиме DFU.</translation>
        </message>
        <message>
            <source>Reset settings</source>
            <translation>Сброс настроек</translation>
        </message>
        <message>
            <source>Are you sure you want to reset &lt;b&gt;all&lt;/b&gt; settings?&lt;br&gt;This operation cannot be undone!</source>
            <translation>Вы уверены, что хотите сбросить &lt;b&gt;все&lt;/b&gt; настройки?&lt;br&gt;Эту операцию нельзя отменить!</translation>
        </message>
        <message>
            <source>Settings have been cleared</source>
            <translation>Настройки сброшены</translation>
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
