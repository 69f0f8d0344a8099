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
        <message>
            <source>Tachra2</source>
            <translation>Tachra2</translation>
        </message>
        <message>
            <source>Port:</source>
            <translation>Порт:</translation>
        </message>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Connect</source>
            <translation>Подключить</translation>
        </message>
        <message>
            <source>Device:</source>
            <translation>Устройство:</translation>
        </message>
        <message>
            <source>Not connected</source>
            <translation>Не подключено</translation>
        </message>
        <message>
            <source>Maximum RPM:</source>
            <translation>Максимальные обороты:</translation>
        </message>
        <message>
            <source>Current RPM:</source>
            <translation>Текущие обороты:</translation>
        </message>
        <message>
            <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Plot the approximated duty-rpm curve&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
            <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Построить аппроксимированную кривую скважность-обороты&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
        </message>
        <message>
            <source>Manual Override</source>
            <translation>Ручное управление</translation>
        </message>
        <message>
            <source>Reverse Polarity</source>
            <translation>Обратная полярность</translation>
        </message>
        <message>
            <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Read the configuration from the device&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
            <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Прочитать конфигурацию из устройства&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
        </message>
        <message>
            <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Write the configuration to the device&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
            <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Записать конфигурацию в устройство&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
        </message>
        <message>
            <source>&amp;File</source>
            <translation>&amp;Файл</translation>
        </message>
        <message>
            <source>&amp;View</source>
            <translation>&amp;Вид</translation>
        </message>
        <message>
            <source>&amp;Tools</source>
            <translation>&amp;Инструменты</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>&amp;Справка</translation>
        </message>
        <message>
            <source>E&amp;xit</source>
            <translation>В&amp;ыход</translation>
        </message>
        <message>
            <source>&amp;Status</source>
            <translation>&amp;Состояние</translation>
        </message>
        <message>
            <source>&amp;Config</source>
            <translation>&amp;Конфигурация</translation>
        </message>
        <message>
            <source>&amp;Firmware Upgrade</source>
            <translation>&amp;Обновление прошивки</translation>
        </message>
        <message>
            <source>Factory Reset</source>
            <translation>Сброс к заводским настройкам</translation>
        </message>
        <message>
            <source>Factory &amp;Reset</source>
            <translation>&amp;Сброс к заводским настройкам</translation>
        </message>
        <message>
            <source>Change Language</source>
            <translation>Сменить язык</translation>
        </message>
        <message>
            <source>Change &amp;Language</source>
            <translation>Сменить &amp;язык</translation>
        </message>
        <message>
            <source>&amp;About</source>
            <translation>&amp;О программе</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Открыть</translation>
        </message>
        <message>
            <source>Template</source>
            <translation>Шаблон</translation>
        </message>
        <message>
            <source>Connection failed</source>
            <translation>Не удалось подключиться</translation>
        </message>
        <message>
            <source>The device is not responding</source>
            <translation>Устройство не отвечает</translation>
        </message>
        <message>
            <source>The device is busy. Please wait</source>
            <translation>Устройство занято. Пожалуйста, подождите</translation>
        </message>
        <message>
            <source>Read Config</source>
            <translation>Чтение конфигурации</translation>
        </message>
        <message>
            <source>Write Config</source>
            <translation>Запись конфигурации</translation>
        </message>
        <message>
            <source>Perform a factory reset?
This will erase all the device configuration and restore the factory defaults.</source>
            <translation>Выполнить сброс к заводским настройкам?
Вся конфигурация устройства будет стёрта и заменена заводской.</translation>
        </message>
        <message>
            <source>Tachra2 v%1</source>
            <translation>Tachra2 версия %1</translation>
        </message>
        <message>
            <source>Copyright © 2019-2026 Norvane. All rights reserved.</source>
            <translation>© 2019-2026 Norvane. Все права защищены.</translation>
        </message>
        <message>
            <source>3rd party software:</source>
            <translation>Стороннее программное обеспечение:</translation>
        </message>
        <message>
            <source>Russian</source>
            <translation>Русский</translation>
        </message>
        <message>
            <source>English</source>
            <translation>Английский</translation>
        </message>
        <message>
            <source>Language</source>
            <translation>Язык</translation>
        </message>
        <message>
            <source>The application's language will be changed at the next launch</source>
            <translation>Язык приложения будет изменён при следующем запуске</translation>
        </message>
        <message>
            <source>Config written</source>
            <translation>Конфигурация записана</translation>
        </message>
        <message>
            <source>Factory reset has been performed.</source>
            <translation>Сброс к заводским настройкам выполнен.</translation>
        </message>
        <message>
            <source>%1℃, %2V</source>
            <translation>%1℃, %2 В</translation>
        </message>
        <message>
            <source>The device firmware %1 is too old, this utility cannot work with it!</source>
            <translation>Прошивка устройства %1 слишком старая, эта программа не может с ней работать!</translation>
        </message>
        <message>
            <source>Please update the device firmware.</source>
            <translation>Пожалуйста, обновите прошивку устройства.</translation>
        </message>
        <message>
            <source>Launch the firmware upgrade utility now?</source>
            <translation>Запустить программу обновления прошивки сейчас?</translation>
        </message>
        <message>
            <source>Device Firmware</source>
            <translation>Прошивка устройства</translation>
        </message>
        <message>
            <source>A firmware update is available. It is strongly recommended to apply the firmware update. Update the firmware now?</source>
            <translation>Доступно обновление прошивки. Настоятельно рекомендуется его установить. Обновить прошивку сейчас?</translation>
        </message>
        <message>
            <source>Config read</source>
            <translation>Конфигурация прочитана</translation>
        </message>
        <message>
            <source>Device does not respond - invalid data received</source>
            <translation>Устройство не отвечает - получены неверные данные</translation>
        </message>
        <message>
            <source>Save Preset</source>
            <translation>Сохранить предустановку</translation>
        </message>
        <message>
            <source>Fan Presets (*.fancfg)</source>
            <translation>Предустановки вентилятора (*.fancfg)</translation>
        </message>
        <message>
            <source>File %1 is not writable: %2</source>
            <translation>Файл %1 недоступен для записи: %2</translation>
        </message>
        <message>
            <source>Load Preset</source>
            <translation>Загрузить предустановку</translation>
        </message>
        <message>
            <source>Preset %1 is not readable: %2</source>
            <translation>Предустановка %1 недоступна для чтения: %2</translation>
        </message>
        <message>
            <source>Invalid line %1</source>
            <translation>Неверная строка %1</translation>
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
            <source>The firmware %1 is %2 bytes bigger than the maximum amount of space available.</source>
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
            <source>Cannot read from %1: %2</source>
            <translation>Не удаётся прочитать %1: %2</translation>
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
            <source>data transfer</source>
            <translation>передача данных</translation>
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
        <name>hiddfu_usb_worker</name>
        <message>
            <source>Please specify a device to connect to</source>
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
            <source>Cannot read from %1: %2</source>
            <translation>Невозможно прочитать %1: %2</translation>
        </message>
        <message>
            <source>erase</source>
            <translation>стирание</translation>
        </message>
        <message>
            <source>data transfer</source>
            <translation>передача данных</translation>
        </message>
        <message>
            <source>The fast flash interface is not supported - fallback to the slower one</source>
            <translation>Быстрый интерфейс записи не поддерживается — используется более медленный</translation>
        </message>
    </context>
<context>
        <name>DropArea</name>
        <message>
            <source>Drop firmware file&lt;br&gt;here</source>
            <translation>Перетащите файл прошивки&lt;br&gt;сюда</translation>
        </message>
        <message>
            <source>Select DFU File</source>
            <translation>Выберите файл DFU</translation>
        </message>
        <message>
            <source>DFU Files (*.dfu)</source>
            <translation>Файлы DFU (*.dfu)</translation>
        </message>
    </context>
<context>
        <name>hiddfu_runner</name>
        <message>
            <source>Busy</source>
            <translation>Занято</translation>
        </message>
        <message>
            <source>Already connected to a device</source>
            <translation>Уже подключено к устройству</translation>
        </message>
    </context>
<context>
        <name>DfuLoop</name>
        <message>
            <source>Firmware Updater</source>
            <translation>Обновление прошивки</translation>
        </message>
        <message>
            <source>A problem with the Updater application has been detected. The application will be closed.</source>
            <translation>Обнаружена проблема в программе обновления. Приложение будет закрыто.</translation>
        </message>
    </context>
<context>
        <name>HIDDfu</name>
        <message>
            <source>Firmware Updater</source>
            <translation>Обновление прошивки</translation>
        </message>
        <message>
            <source>Restart the bootloader</source>
            <translation>Перезапустить загрузчик</translation>
        </message>
        <message>
            <source>Switch to STM DFU</source>
            <translation>Переключиться в STM DFU</translation>
        </message>
        <message>
            <source>Data storage operations</source>
            <translation>Операции с хранилищем данных</translation>
        </message>
        <message>
            <source>Erase the configuration storage</source>
            <translation>Стереть хранилище конфигурации</translation>
        </message>
        <message>
            <source>Launch the firmware</source>
            <translation>Запустить прошивку</translation>
        </message>
        <message>
            <source>Search DFU Devices</source>
            <translation>Поиск устройств DFU</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Отмена</translation>
        </message>
        <message>
            <source>No DFU capable USB device available</source>
            <translation>Нет доступных USB-устройств с поддержкой DFU</translation>
        </message>
        <message>
            <source>Firmware Update</source>
            <translation>Обновление прошивки</translation>
        </message>
        <message>
            <source>Update firmware to %1?</source>
            <translation>Обновить прошивку до %1?</translation>
        </message>
        <message>
            <source>Firmware has been written</source>
            <translation>Прошивка записана</translation>
        </message>
        <message>
            <source>Press 'Launch' to reboot the device with the new firmware.</source>
            <translation>Нажмите «Запустить», чтобы перезагрузить устройство с новой прошивкой.</translation>
        </message>
        <message>
            <source>The device configuration storage has been erased.</source>
            <translation>Хранилище конфигурации устройства стёрто.</translation>
        </message>
        <message>
            <source>The device is not connected</source>
            <translation>Устройство не подключено</translation>
        </message>
        <message>
            <source>Busy flashing. Please wait</source>
            <translation>Идёт прошивка. Пожалуйста, подождите</translation>
        </message>
        <message>
            <source>Erase EEPROM?</source>
            <translation>Стереть EEPROM?</translation>
        </message>
        <message>
            <source>EEPROM Tool</source>
            <translation>Инструмент EEPROM</translation>
        </message>
        <message>
            <source>Opened firmware file %1</source>
            <translation>Открыт файл прошивки %1</translation>
        </message>
        <message>
            <source>Error erasing old firmware</source>
            <translation>Ошибка стирания старой прошивки</translation>
        </message>
        <message>
            <source>Non-fatal flashing error</source>
            <translation>Некритичная ошибка прошивки</translation>
        </message>
        <message>
            <source>Communication error: %1</source>
            <translation>Ошибка связи: %1</translation>
        </message>
        <message>
            <source>Error reading from file (%1)</source>
            <translation>Ошибка чтения файла (%1)</translation>
        </message>
        <message>
            <source>Error flashing new firmware. Internal error:</source>
            <translation>Ошибка записи новой прошивки. Внутренняя ошибка:</translation>
        </message>
        <message>
            <source>Firmware package processing error:</source>
            <translation>Ошибка обработки пакета прошивки:</translation>
        </message>
        <message>
            <source>Unknown error</source>
            <translation>Неизвестная ошибка</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>the file is too large</source>
            <translation>файл слишком большой</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>Search the serial ports again</source>
            <translation>Заново найти последовательные порты</translation>
        </message>
        <message>
            <source>Add a point</source>
            <translation>Добавить точку</translation>
        </message>
        <message>
            <source>Remove the selected point</source>
            <translation>Удалить выбранную точку</translation>
        </message>
        <message>
            <source>Remove all points</source>
            <translation>Удалить все точки</translation>
        </message>
        <message>
            <source>Load a preset or the template</source>
            <translation>Загрузить предустановку или шаблон</translation>
        </message>
        <message>
            <source>Save the points as a preset</source>
            <translation>Сохранить точки как предустановку</translation>
        </message>
        <message>
            <source>You have no permission to open %1.</source>
            <translation>У вас нет прав на открытие %1.</translation>
        </message>
        <message>
            <source>Serial ports belong to the group "%1". Add yourself to it with
%2
then log out and log in again.</source>
            <translation>Последовательные порты принадлежат группе «%1». Добавьте себя в неё командой
%2
и затем выйдите из системы и войдите снова.</translation>
        </message>
    </context>
<context>
        <name>HIDDfu</name>
        <message>
            <source>%1 B/s</source>
            <translation>%1 Б/с</translation>
        </message>
        <message>
            <source>%1 KiB/s</source>
            <translation>%1 КиБ/с</translation>
        </message>
        <message>
            <source>%1 MiB/s</source>
            <translation>%1 МиБ/с</translation>
        </message>
        <message>
            <source>%p% — %1, %2 left</source>
            <translation>%p% — %1, осталось %2</translation>
        </message>
        <message>
            <source>A Norvane bootloader is connected, but you have no permission to open %1.
Install the udev rules /usr/lib/udev/rules.d/70-norvane-dfu.rules (the tachra2 package does), run "sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger --subsystem-match=hidraw --subsystem-match=usb", then unplug the device and plug it in again.</source>
            <translation>Загрузчик Norvane подключён, но у вас нет прав на открытие %1.
Установите правила udev /usr/lib/udev/rules.d/70-norvane-dfu.rules (пакет tachra2 устанавливает их сам), выполните «sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger --subsystem-match=hidraw --subsystem-match=usb», затем отключите устройство и подключите его снова.</translation>
        </message>
    </context>
<context>
        <name>HIDDfu</name>
        <message>
            <source>You have no permission to open %1.</source>
            <translation>У вас нет прав на открытие %1.</translation>
        </message>
        <message>
            <source>Serial ports belong to the group "%1". Add yourself to it with
%2
then log out and log in again.</source>
            <translation>Последовательные порты принадлежат группе «%1». Добавьте себя в неё командой
%2
и затем выйдите из системы и войдите снова.</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>Firmware Upgrade over RS485</source>
            <translation>Обновление прошивки по RS485</translation>
        </message>
        <message>
            <source>Firmware Upgrade</source>
            <translation>Обновление прошивки</translation>
        </message>
        <message>
            <source>Firmware &amp;Upgrade over RS485…</source>
            <translation>Обновление прошивки &amp;по RS485…</translation>
        </message>
        <message>
            <source>With --dfu: look for the bootloader over &lt;transport&gt;, usb (the default) or rs485.</source>
            <translation>Вместе с --dfu: искать загрузчик через &lt;transport&gt;: usb (по умолчанию) или rs485.</translation>
        </message>
        <message>
            <source>With --transport rs485: use the serial port &lt;port&gt; instead of the stored one.</source>
            <translation>Вместе с --transport rs485: использовать последовательный порт &lt;port&gt; вместо сохранённого.</translation>
        </message>
        <message>
            <source>'--%1' needs '--dfu'.</source>
            <translation>«--%1» требует «--dfu».</translation>
        </message>
        <message>
            <source>Unknown transport '%1'; use usb or rs485.</source>
            <translation>Неизвестный способ подключения «%1»; укажите usb или rs485.</translation>
        </message>
        <message>
            <source>'--port' needs '--transport rs485'.</source>
            <translation>«--port» требует «--transport rs485».</translation>
        </message>
        <message>
            <source>No RS485 port: name one with '--port', or choose it in the console under Tools, Firmware Upgrade over RS485.</source>
            <translation>Порт RS485 не задан: укажите его в «--port» или выберите в консоли в меню «Инструменты», «Обновление прошивки по RS485».</translation>
        </message>
        <message>
            <source>Serial port '%1' not found.</source>
            <translation>Последовательный порт «%1» не найден.</translation>
        </message>
    </context>
<context>
        <name>RS485Dialog</name>
        <message>
            <source>Firmware Upgrade over RS485</source>
            <translation>Обновление прошивки по RS485</translation>
        </message>
        <message>
            <source>Serial port:</source>
            <translation>Последовательный порт:</translation>
        </message>
        <message>
            <source>Speed (bit/s):</source>
            <translation>Скорость (бит/с):</translation>
        </message>
        <message>
            <source>Data bits:</source>
            <translation>Биты данных:</translation>
        </message>
        <message>
            <source>Parity:</source>
            <translation>Чётность:</translation>
        </message>
        <message>
            <source>Stop bits:</source>
            <translation>Стоповые биты:</translation>
        </message>
        <message>
            <source>Flow control:</source>
            <translation>Управление потоком:</translation>
        </message>
        <message>
            <source>Bus address:</source>
            <translation>Адрес на шине:</translation>
        </message>
        <message>
            <source>The bootloader's address on the bus; "Any" asks every address, which takes about 11 seconds at 115200 bit/s</source>
            <translation>Адрес загрузчика на шине; «Любой» — опрос всех адресов, что занимает около 11 секунд при 115200 бит/с</translation>
        </message>
        <message>
            <source>Any</source>
            <translation>Любой</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Нет</translation>
        </message>
        <message>
            <source>Even</source>
            <translation>Чёт</translation>
        </message>
        <message>
            <source>Odd</source>
            <translation>Нечёт</translation>
        </message>
        <message>
            <source>Space</source>
            <translation>Пробел (0)</translation>
        </message>
        <message>
            <source>Mark</source>
            <translation>Маркер (1)</translation>
        </message>
        <message>
            <source>Hardware (RTS/CTS)</source>
            <translation>Аппаратное (RTS/CTS)</translation>
        </message>
        <message>
            <source>Software (XON/XOFF)</source>
            <translation>Программное (XON/XOFF)</translation>
        </message>
        <message>
            <source>No serial port found. Connect the RS485 adapter and open this dialog again.</source>
            <translation>Последовательный порт не найден. Подключите адаптер RS485 и откройте это окно снова.</translation>
        </message>
        <message>
            <source>Choose the serial port of the RS485 line.</source>
            <translation>Выберите последовательный порт линии RS485.</translation>
        </message>
        <message>
            <source>The speed must be a whole number of bit/s from 1 to %1.</source>
            <translation>Скорость должна быть целым числом бит/с от 1 до %1.</translation>
        </message>
        <message>
            <source>These line settings cannot be used.</source>
            <translation>С этими настройками линии работать нельзя.</translation>
        </message>
    </context>
<context>
        <name>HIDDfu</name>
        <message>
            <source>Launch</source>
            <translation>Запуск</translation>
        </message>
        <message>
            <source>Restart</source>
            <translation>Перезапуск</translation>
        </message>
        <message>
            <source>Erase configuration</source>
            <translation>Стереть конфигурацию</translation>
        </message>
        <message>
            <source>Board: %1</source>
            <translation>Плата: %1</translation>
        </message>
        <message>
            <source>Image size: %1 bytes</source>
            <translation>Размер образа: %1 байт</translation>
        </message>
        <message>
            <source>Free space on the device: %1 bytes</source>
            <translation>Свободное место на устройстве: %1 байт</translation>
        </message>
        <message>
            <source>The firmware update failed.</source>
            <translation>Обновление прошивки не удалось.</translation>
        </message>
        <message>
            <source>The configuration storage was not erased.</source>
            <translation>Хранилище конфигурации не стёрто.</translation>
        </message>
    </context>
<context>
        <name>UpdaterLog</name>
        <message>
            <source>Save Log</source>
            <translation>Сохранение журнала</translation>
        </message>
        <message>
            <source>Text files (*.txt)</source>
            <translation>Текстовые файлы (*.txt)</translation>
        </message>
        <message>
            <source>The log could not be saved to %1: %2</source>
            <translation>Не удалось сохранить журнал в %1: %2</translation>
        </message>
        <message>
            <source>Save Log…</source>
            <translation>Сохранить журнал…</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>Config not written: %1</source>
            <translation>Конфигурация не записана: %1</translation>
        </message>
        <message>
            <source>Factory reset failed</source>
            <translation>Сброс к заводским настройкам не выполнен</translation>
        </message>
        <message>
            <source>%1 already exists.
Do you want to replace it?</source>
            <translation>%1 уже существует.
Заменить его?</translation>
        </message>
    </context>
<context>
        <name>FanSession</name>
        <message>
            <source>The device is not responding</source>
            <translation>Устройство не отвечает</translation>
        </message>
        <message>
            <source>Connection failed</source>
            <translation>Не удалось подключиться</translation>
        </message>
        <message>
            <source>You have no permission to open %1.</source>
            <translation>У вас нет прав на открытие %1.</translation>
        </message>
        <message>
            <source>Device does not respond - invalid data received</source>
            <translation>Устройство не отвечает - получены неверные данные</translation>
        </message>
        <message>
            <source>The device is busy. Please wait</source>
            <translation>Устройство занято. Пожалуйста, подождите</translation>
        </message>
        <message>
            <source>The curve cannot be written</source>
            <translation>Эту кривую нельзя записать</translation>
        </message>
        <message>
            <source>The connection to the device was lost</source>
            <translation>Связь с устройством потеряна</translation>
        </message>
        <message>
            <source>The connection was closed</source>
            <translation>Соединение закрыто</translation>
        </message>
    </context>
<context>
        <name>hiddfu_worker</name>
        <message>
            <source>No active connection</source>
            <translation>Нет активного подключения</translation>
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
            <source>stopped flashing at %1 - internal error %2</source>
            <translation>запись остановлена на %1 — внутренняя ошибка %2</translation>
        </message>
        <message>
            <source>Erasing</source>
            <translation>Стирание</translation>
        </message>
        <message>
            <source>Flashing</source>
            <translation>Запись</translation>
        </message>
    </context>
<context>
        <name>hiddfu_runner</name>
        <message>
            <source>This command is not supported</source>
            <translation>Эта команда не поддерживается</translation>
        </message>
    </context>
<context>
        <name>TachraCli</name>
        <message>
            <source>Lists the Norvane bootloaders: over USB (vendor, product, serial number, product string, description), or on an RS485 line.</source>
            <translation>Перечисляет загрузчики Norvane: по USB (производитель, продукт, серийный номер, строка продукта, описание) или на линии RS485.</translation>
        </message>
        <message>
            <source>dfu: unknown subcommand %1</source>
            <translation>dfu: неизвестная подкоманда %1</translation>
        </message>
        <message>
            <source>Erases the configuration storage of a Norvane bootloader.</source>
            <translation>Стирает хранилище конфигурации загрузчика Norvane.</translation>
        </message>
        <message>
            <source>%1 has no configuration storage to erase.</source>
            <translation>У %1 нет хранилища конфигурации, которое можно стереть.</translation>
        </message>
        <message>
            <source>Not confirmed: pass --yes to erase without asking.</source>
            <translation>Не подтверждено: укажите --yes, чтобы стереть без вопроса.</translation>
        </message>
        <message>
            <source>Not confirmed; nothing has been erased.</source>
            <translation>Не подтверждено; ничего не стёрто.</translation>
        </message>
        <message>
            <source>Interrupted: the configuration storage may be partly erased.</source>
            <translation>Прервано: хранилище конфигурации может быть стёрто частично.</translation>
        </message>
        <message>
            <source>The configuration storage was not erased.</source>
            <translation>Хранилище конфигурации не стёрто.</translation>
        </message>
        <message>
            <source>The old firmware has been erased and the new one is incomplete: the device stays in its bootloader; flash it again.</source>
            <translation>Старая прошивка стёрта, а новая записана не полностью: устройство остаётся в загрузчике; запишите прошивку снова.</translation>
        </message>
        <message>
            <source>Nothing has been erased: the device still holds its old firmware.</source>
            <translation>Ничего не стёрто: в устройстве по-прежнему старая прошивка.</translation>
        </message>
        <message>
            <source>%1 bootloaders are connected; pick one with --serial:</source>
            <translation>Подключено загрузчиков: %1; выберите один с помощью --serial:</translation>
        </message>
        <message>
            <source>Writes a firmware package to a Norvane bootloader and launches the new firmware.</source>
            <translation>Записывает пакет прошивки в загрузчик Norvane и запускает новую прошивку.</translation>
        </message>
        <message>
            <source>Leave the device in its bootloader after writing.</source>
            <translation>Оставить устройство в загрузчике после записи.</translation>
        </message>
        <message>
            <source>Bootloader: %1</source>
            <translation>Загрузчик: %1</translation>
        </message>
        <message>
            <source>Interrupted. </source>
            <translation>Прервано. </translation>
        </message>
        <message>
            <source>The package does not fit this device.</source>
            <translation>Пакет не подходит для этого устройства.</translation>
        </message>
        <message>
            <source>Not confirmed: pass --yes to flash without asking.</source>
            <translation>Не подтверждено: укажите --yes, чтобы записать без вопроса.</translation>
        </message>
        <message>
            <source>Not confirmed. </source>
            <translation>Не подтверждено. </translation>
        </message>
        <message>
            <source>Flashing failed. </source>
            <translation>Запись не удалась. </translation>
        </message>
        <message>
            <source>The new firmware could not be launched.</source>
            <translation>Не удалось запустить новую прошивку.</translation>
        </message>
        <message>
            <source>The new firmware has been launched.</source>
            <translation>Новая прошивка запущена.</translation>
        </message>
        <message>
            <source>Shows the board, description and image size of a .dfu package.</source>
            <translation>Показывает плату, описание и размер образа пакета .dfu.</translation>
        </message>
        <message>
            <source>package: unknown subcommand %1</source>
            <translation>package: неизвестная подкоманда %1</translation>
        </message>
        <message>
            <source>Board: %1</source>
            <translation>Плата: %1</translation>
        </message>
        <message>
            <source>Description: %1</source>
            <translation>Описание: %1</translation>
        </message>
        <message>
            <source>Image size: %1 bytes</source>
            <translation>Размер образа: %1 байт</translation>
        </message>
        <message>
            <source>Lists the serial ports the console would offer: the system's ports made by Norvane or by an unknown maker, then those named in TACHRA2_EXTRA_PORTS.</source>
            <translation>Перечисляет последовательные порты, которые предложила бы консоль: системные порты Norvane или неизвестного производителя, затем порты из TACHRA2_EXTRA_PORTS.</translation>
        </message>
        <message>
            <source>Usage: tachra2-cli %1 [options]</source>
            <translation>Использование: tachra2-cli %1 [параметры]</translation>
        </message>
        <message>
            <source>%1: missing argument</source>
            <translation>%1: не хватает аргумента</translation>
        </message>
        <message>
            <source>%1: unexpected argument %2</source>
            <translation>%1: лишний аргумент %2</translation>
        </message>
        <message>
            <source>Try "tachra2-cli %1 --help".</source>
            <translation>Смотрите «tachra2-cli %1 --help».</translation>
        </message>
        <message>
            <source>Serial port of the device.</source>
            <translation>Последовательный порт устройства.</translation>
        </message>
        <message>
            <source>Print JSON on standard output.</source>
            <translation>Выводить JSON на стандартный вывод.</translation>
        </message>
        <message>
            <source>Do not ask for confirmation.</source>
            <translation>Не спрашивать подтверждения.</translation>
        </message>
        <message>
            <source>y</source>
            <comment>first letter of yes</comment>
            <translation>д</translation>
        </message>
        <message>
            <source>usb (the default) or rs485.</source>
            <translation>usb (по умолчанию) или rs485.</translation>
        </message>
        <message>
            <source>Serial number of the USB bootloader to use.</source>
            <translation>Серийный номер нужного USB-загрузчика.</translation>
        </message>
        <message>
            <source>RS485: address of the bootloader (0-254); without it the line is searched.</source>
            <translation>RS485: адрес загрузчика (0–254); без него линия опрашивается целиком.</translation>
        </message>
        <message>
            <source>RS485: line speed (default: [RS485] Baud in the settings).</source>
            <translation>RS485: скорость линии (по умолчанию [RS485] Baud из настроек).</translation>
        </message>
        <message>
            <source>--transport rs485 needs --port</source>
            <translation>для --transport rs485 нужен --port</translation>
        </message>
        <message>
            <source>unknown transport %1</source>
            <translation>неизвестный способ связи %1</translation>
        </message>
        <message>
            <source>--address takes a number from 0 to 254</source>
            <translation>--address принимает число от 0 до 254</translation>
        </message>
        <message>
            <source>--baud takes a line speed in bit/s</source>
            <translation>--baud принимает скорость линии в бит/с</translation>
        </message>
        <message>
            <source>Interrupted while searching for the bootloader.</source>
            <translation>Прервано во время поиска загрузчика.</translation>
        </message>
        <message>
            <source>No bootloader answers on %1</source>
            <translation>На %1 не отвечает ни один загрузчик</translation>
        </message>
        <message>
            <source>The bootloader does not answer.</source>
            <translation>Загрузчик не отвечает.</translation>
        </message>
        <message>
            <source>List the serial ports the console would offer.</source>
            <translation>Перечислить последовательные порты, которые предложила бы консоль.</translation>
        </message>
        <message>
            <source>List the bootloaders that can be reached.</source>
            <translation>Перечислить доступные загрузчики.</translation>
        </message>
        <message>
            <source>Show what a firmware package holds.</source>
            <translation>Показать содержимое пакета прошивки.</translation>
        </message>
        <message>
            <source>Write a firmware package to a bootloader.</source>
            <translation>Записать пакет прошивки в загрузчик.</translation>
        </message>
        <message>
            <source>Erase the bootloader's configuration storage.</source>
            <translation>Стереть хранилище конфигурации загрузчика.</translation>
        </message>
        <message>
            <source>Usage: tachra2-cli &lt;command&gt; [options]</source>
            <translation>Использование: tachra2-cli &lt;команда&gt; [параметры]</translation>
        </message>
        <message>
            <source>Norvane fan emulator console and firmware updater for the command line.</source>
            <translation>Консоль эмулятора вентилятора Norvane и обновление прошивки для командной строки.</translation>
        </message>
        <message>
            <source>Commands:</source>
            <translation>Команды:</translation>
        </message>
        <message>
            <source>"tachra2-cli &lt;command&gt; --help" shows the options of one command.</source>
            <translation>«tachra2-cli &lt;команда&gt; --help» показывает параметры одной команды.</translation>
        </message>
        <message>
            <source>Exit status: 0 success, 1 the device or the operation failed, 2 bad usage or a bad file.</source>
            <translation>Код выхода: 0 — успех, 1 — сбой устройства или операции, 2 — неверный вызов или негодный файл.</translation>
        </message>
        <message>
            <source>no command given</source>
            <translation>команда не указана</translation>
        </message>
        <message>
            <source>unknown command %1</source>
            <translation>неизвестная команда %1</translation>
        </message>
        <message>
            <source>Try "tachra2-cli --help".</source>
            <translation>Смотрите «tachra2-cli --help».</translation>
        </message>
        <message>
            <source>Writing %1</source>
            <translation>Запись %1</translation>
        </message>
        <message>
            <source>Reads the curve and the flags: a .fancfg preset, or JSON with --json.</source>
            <translation>Читает кривую и флаги: пресет .fancfg или JSON с --json.</translation>
        </message>
        <message>
            <source>Write to FILE instead of standard output.</source>
            <translation>Записать в FILE вместо стандартного вывода.</translation>
        </message>
        <message>
            <source>%1 needs --port</source>
            <translation>для %1 нужен --port</translation>
        </message>
        <message>
            <source>Cannot write %1: %2</source>
            <translation>Не удаётся записать %1: %2</translation>
        </message>
        <message>
            <source>Writes a curve (from a .fancfg preset or the built-in template) and the flags, then reads it back and compares.</source>
            <translation>Записывает кривую (из пресета .fancfg или встроенного шаблона) и флаги, затем читает её обратно и сравнивает.</translation>
        </message>
        <message>
            <source>Write the built-in template curve.</source>
            <translation>Записать встроенную кривую-шаблон.</translation>
        </message>
        <message>
            <source>Manual Override on or off.</source>
            <translation>Ручное управление: on или off.</translation>
        </message>
        <message>
            <source>Reverse Polarity on or off.</source>
            <translation>Обратная полярность: on или off.</translation>
        </message>
        <message>
            <source>Do not read the curve back.</source>
            <translation>Не читать кривую обратно.</translation>
        </message>
        <message>
            <source>curve set takes either a FILE or --template</source>
            <translation>curve set принимает либо FILE, либо --template</translation>
        </message>
        <message>
            <source>--manual-override takes on or off</source>
            <translation>--manual-override принимает on или off</translation>
        </message>
        <message>
            <source>--reverse-polarity takes on or off</source>
            <translation>--reverse-polarity принимает on или off</translation>
        </message>
        <message>
            <source>The curve write is incomplete: %1</source>
            <translation>Запись кривой не завершена: %1</translation>
        </message>
        <message>
            <source>Interrupted after the curve was written; it was not read back.</source>
            <translation>Прервано после записи кривой; обратно она не прочитана.</translation>
        </message>
        <message>
            <source>The curve was written but could not be read back: %1</source>
            <translation>Кривая записана, но прочитать её обратно не удалось: %1</translation>
        </message>
        <message>
            <source>Verification failed: the device reads back another curve.</source>
            <translation>Проверка не пройдена: устройство возвращает другую кривую.</translation>
        </message>
        <message>
            <source>Reads or writes the curve and the flags.</source>
            <translation>Читает или записывает кривую и флаги.</translation>
        </message>
        <message>
            <source>curve: get or set?</source>
            <translation>curve: get или set?</translation>
        </message>
        <message>
            <source>curve: unknown subcommand %1</source>
            <translation>curve: неизвестная подкоманда %1</translation>
        </message>
        <message>
            <source>Restores the fan emulator's factory configuration (firmware 3.2 and later), with the confirmation number from the settings ([Device] FactoryResetCode).</source>
            <translation>Восстанавливает заводскую конфигурацию эмулятора вентилятора (прошивка 3.2 и новее) с кодом подтверждения из настроек ([Device] FactoryResetCode).</translation>
        </message>
        <message>
            <source>%1 has no factory reset (it needs firmware 3.2 or later).</source>
            <translation>У %1 нет сброса к заводским настройкам (нужна прошивка 3.2 или новее).</translation>
        </message>
        <message>
            <source>Not confirmed: pass --yes to reset without asking.</source>
            <translation>Не подтверждено: укажите --yes, чтобы сбросить без вопроса.</translation>
        </message>
        <message>
            <source>Not confirmed; nothing has been reset.</source>
            <translation>Не подтверждено; ничего не сброшено.</translation>
        </message>
        <message>
            <source>The device did not confirm the factory reset: %1</source>
            <translation>Устройство не подтвердило сброс к заводским настройкам: %1</translation>
        </message>
        <message>
            <source>Device: %1</source>
            <translation>Устройство: %1</translation>
        </message>
        <message>
            <source>%1  %2 °C  %3 V  max %4 rpm  %5 rpm</source>
            <translation>%1  %2 °C  %3 В  макс. %4 об/мин  %5 об/мин</translation>
        </message>
        <message>
            <source>Polls the fan emulator and prints one line per poll with a time stamp, until Ctrl+C or --count lines. A device that stops answering ends it with an error.</source>
            <translation>Опрашивает эмулятор вентилятора и выводит по строке с отметкой времени на каждый опрос, до Ctrl+C или --count строк. Если устройство перестаёт отвечать, вывод завершается ошибкой.</translation>
        </message>
        <message>
            <source>Seconds between polls (default 2, at least 0.1).</source>
            <translation>Секунд между опросами (по умолчанию 2, не меньше 0.1).</translation>
        </message>
        <message>
            <source>Stop after N lines.</source>
            <translation>Остановиться после N строк.</translation>
        </message>
        <message>
            <source>text (the default), csv or json.</source>
            <translation>text (по умолчанию), csv или json.</translation>
        </message>
        <message>
            <source>--interval takes seconds from 0.1 to 86400</source>
            <translation>--interval принимает секунды от 0.1 до 86400</translation>
        </message>
        <message>
            <source>--count takes a positive number</source>
            <translation>--count принимает положительное число</translation>
        </message>
        <message>
            <source>unknown format %1</source>
            <translation>неизвестный формат %1</translation>
        </message>
        <message>
            <source>Ask each port which device answers.</source>
            <translation>Спросить у каждого порта, какое устройство отвечает.</translation>
        </message>
        <message>
            <source>(no answer)</source>
            <translation>(нет ответа)</translation>
        </message>
        <message>
            <source>Identifies the fan emulator and reads its status once: device text, firmware, temperature, supply voltage, maximum and current rpm.</source>
            <translation>Опознаёт эмулятор вентилятора и один раз читает его состояние: описание устройства, прошивку, температуру, напряжение питания, максимальные и текущие обороты.</translation>
        </message>
        <message>
            <source>Firmware: %1</source>
            <translation>Прошивка: %1</translation>
        </message>
        <message>
            <source>unknown</source>
            <translation>неизвестна</translation>
        </message>
        <message>
            <source>Temperature: %1 °C</source>
            <translation>Температура: %1 °C</translation>
        </message>
        <message>
            <source>Supply voltage: %1 V</source>
            <translation>Напряжение питания: %1 В</translation>
        </message>
        <message>
            <source>Maximum rpm: %1</source>
            <translation>Максимальные обороты: %1</translation>
        </message>
        <message>
            <source>Current rpm: %1</source>
            <translation>Текущие обороты: %1</translation>
        </message>
        <message>
            <source>Identify the fan emulator and read its status once.</source>
            <translation>Опознать эмулятор вентилятора и один раз прочитать его состояние.</translation>
        </message>
        <message>
            <source>Print the fan emulator's status once per poll.</source>
            <translation>Выводить состояние эмулятора вентилятора при каждом опросе.</translation>
        </message>
        <message>
            <source>Read or write the curve and the flags.</source>
            <translation>Прочитать или записать кривую и флаги.</translation>
        </message>
        <message>
            <source>Restore the device's factory curve.</source>
            <translation>Восстановить заводскую кривую устройства.</translation>
        </message>
        <message>
            <source>Interrupted.</source>
            <translation>Прервано.</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>Read from Device</source>
            <translation>Чтение из устройства</translation>
        </message>
        <message>
            <source>A preset (.fancfg) to load once a device is connected.</source>
            <translation>Предустановка (.fancfg), которая загружается после подключения устройства.</translation>
        </message>
        <message>
            <source>Restore Backup…</source>
            <translation>Восстановить из резервной копии…</translation>
        </message>
        <message>
            <source>Config written and verified</source>
            <translation>Конфигурация записана и проверена</translation>
        </message>
        <message>
            <source>The device stored point %1 (duty %2 %) differently from what was written.</source>
            <translation>Устройство сохранило точку %1 (скважность %2 %) не так, как она была записана.</translation>
        </message>
        <message>
            <source>Restore Backup</source>
            <translation>Восстановление из резервной копии</translation>
        </message>
        <message>
            <source>There are no backups yet.</source>
            <translation>Резервных копий пока нет.</translation>
        </message>
        <message>
            <source>%1 — %2</source>
            <translation>%1 — %2</translation>
        </message>
        <message>
            <source>unknown device</source>
            <translation>неизвестное устройство</translation>
        </message>
        <message>
            <source>Backup:</source>
            <translation>Резервная копия:</translation>
        </message>
    </context>
<context>
        <name>CurveHistory</name>
        <message>
            <source>Edit Point</source>
            <translation>Изменение точки</translation>
        </message>
        <message>
            <source>Add Point</source>
            <translation>Добавление точки</translation>
        </message>
        <message>
            <source>Remove All</source>
            <translation>Удаление всех точек</translation>
        </message>
        <message>
            <source>Remove Points</source>
            <translation>Удаление точек</translation>
        </message>
        <message>
            <source>Replace Table</source>
            <translation>Замена таблицы</translation>
        </message>
        <message>
            <source>&amp;Undo %1</source>
            <translation>&amp;Отменить: %1</translation>
        </message>
        <message>
            <source>&amp;Undo</source>
            <translation>&amp;Отменить</translation>
        </message>
        <message>
            <source>&amp;Redo %1</source>
            <translation>&amp;Повторить: %1</translation>
        </message>
        <message>
            <source>&amp;Redo</source>
            <translation>&amp;Повторить</translation>
        </message>
    </context>
<context>
        <name>CurvePlot</name>
        <message>
            <source>Curve plot</source>
            <translation>График кривой</translation>
        </message>
        <message>
            <source>Drag a point, or move the selected point with the arrow keys (Shift: by 10). Tab selects the next point, Delete removes the selected points.</source>
            <translation>Перетащите точку или сдвигайте выбранную точку клавишами со стрелками (с Shift — на 10). Tab выбирает следующую точку, Delete удаляет выбранные точки.</translation>
        </message>
        <message>
            <source>%1 %, %2 rpm</source>
            <translation>%1 %, %2 об/мин</translation>
        </message>
        <message>
            <source>Move Point</source>
            <translation>Перемещение точки</translation>
        </message>
    </context>
<context>
        <name>CurveEditing</name>
        <message>
            <source>Monotone fit</source>
            <translation>Монотонная аппроксимация</translation>
        </message>
        <message>
            <source>Fit a curve that never swings past its points</source>
            <translation>Строить кривую, которая не выходит за пределы своих точек</translation>
        </message>
        <message>
            <source>&amp;Edit</source>
            <translation>&amp;Правка</translation>
        </message>
        <message>
            <source>Not written to the device</source>
            <translation>Не записано в устройство</translation>
        </message>
        <message>
            <source>Unwritten Changes</source>
            <translation>Незаписанные изменения</translation>
        </message>
        <message>
            <source>The table has changes that are not written to the device. Continue anyway?</source>
            <translation>В таблице есть изменения, не записанные в устройство. Всё равно продолжить?</translation>
        </message>
        <message>
            <source>The fitted curve reaches %1 rpm between %2 % and %3 %. Write anyway?</source>
            <translation>Аппроксимированная кривая достигает %1 об/мин между %2 % и %3 %. Всё равно записать?</translation>
        </message>
        <message>
            <source>Write Config</source>
            <translation>Запись конфигурации</translation>
        </message>
    </context>
<context>
        <name>hiddfu_uart_worker</name>
        <message>
            <source>Cannot connect to %1: no such port</source>
            <translation>Не удаётся подключиться к %1: такого порта нет</translation>
        </message>
        <message>
            <source>Cannot connect to %1: another program is using it</source>
            <translation>Не удаётся подключиться к %1: порт занят другой программой</translation>
        </message>
        <message>
            <source>Cannot connect to %1: no permission to open it</source>
            <translation>Не удаётся подключиться к %1: нет прав на его открытие</translation>
        </message>
    </context>
<context>
        <name>hiddfu_usb_worker</name>
        <message>
            <source>The bootloader's USB device node is closed to you, so the fast flash interface cannot be used and the slower report path writes the firmware. Install the udev rules /usr/lib/udev/rules.d/70-norvane-dfu.rules (the tachra2 package does) in place of the old rule and plug the device in again.</source>
            <translation>USB-узел загрузчика закрыт для вас, поэтому быстрый интерфейс прошивки недоступен и прошивка записывается более медленным способом через отчёты. Установите правила udev /usr/lib/udev/rules.d/70-norvane-dfu.rules (их ставит пакет tachra2) вместо старого правила и переподключите устройство.</translation>
        </message>
    </context>
<context>
        <name>HIDDfu</name>
        <message>
            <source>No DFU capable device answered on the serial port %1</source>
            <translation>Ни одно устройство с поддержкой DFU не ответило на последовательном порту %1</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>The device's curve could not be read, so no backup of it can be kept.</source>
            <translation>Не удалось прочитать кривую устройства, поэтому сохранить её резервную копию нельзя.</translation>
        </message>
        <message>
            <source>Reset the device without a backup?</source>
            <translation>Выполнить сброс устройства без резервной копии?</translation>
        </message>
        <message>
            <source>The device's curve could not be saved as a backup in %1.</source>
            <translation>Не удалось сохранить резервную копию кривой устройства в %1.</translation>
        </message>
        <message>
            <source>Write without a backup?</source>
            <translation>Записать без резервной копии?</translation>
        </message>
        <message>
            <source>it is a folder</source>
            <translation>это папка</translation>
        </message>
        <message>
            <source>Only one preset can be opened at a time.</source>
            <translation>Открыть можно только одну предустановку за раз.</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>Too many points: the device holds at most %1</source>
            <translation>Слишком много точек: устройство хранит не более %1</translation>
        </message>
    </context>
<context>
        <name>CurvePlot</name>
        <message>
            <source>Add Point</source>
            <translation>Добавление точки</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Удалить</translation>
        </message>
    </context>
<context>
        <name>CurvePlot</name>
        <message>
            <source>Drag a point, or move the selected point with the arrow keys (Shift: by 10). Tab selects the next point, Delete removes the selected points, a double-click adds a point.</source>
            <translation>Перетащите точку или сдвигайте выбранную точку клавишами со стрелками (с Shift — на 10). Tab выбирает следующую точку, Delete удаляет выбранные точки, двойной щелчок добавляет точку.</translation>
        </message>
    </context>
<context>
        <name>SettingsStore</name>
        <message>
            <source>the folder %1 cannot be made</source>
            <translation>не удаётся создать папку %1</translation>
        </message>
        <message>
            <source>the file came out empty; the disk may be full</source>
            <translation>файл оказался пустым; возможно, диск заполнен</translation>
        </message>
        <message>
            <source>the file could not be written</source>
            <translation>файл не удалось записать</translation>
        </message>
        <message>
            <source>The settings file %1 is damaged and could not be restored from its copy: %2</source>
            <translation>Файл настроек %1 повреждён, и восстановить его из копии не удалось: %2</translation>
        </message>
        <message>
            <source>The settings could not be saved to %1: %2
Changes made now will be lost when the program ends.</source>
            <translation>Не удалось сохранить настройки в %1: %2
Изменения, сделанные сейчас, будут потеряны при закрытии программы.</translation>
        </message>
    </context>
<context>
        <name>SettingsReport</name>
        <message>
            <source>Settings</source>
            <translation>Настройки</translation>
        </message>
    </context>
<context>
        <name>RegularFile</name>
        <message>
            <source>it is not a regular file (a pipe, a socket or a device)</source>
            <translation>это не обычный файл (канал, сокет или устройство)</translation>
        </message>
        <message>
            <source>the file was replaced while it was opened</source>
            <translation>файл был заменён во время открытия</translation>
        </message>
    </context>
<context>
        <name>CurveDifference</name>
        <message>
            <source>Point %1: duty %2 % was written, the device reads back %3 %.</source>
            <translation>Точка %1: записана скважность %2 %, устройство возвращает %3 %.</translation>
        </message>
        <message>
            <source>Point %1 (duty %2 %): coefficient %3 was written as %4, the device reads back %5.</source>
            <translation>Точка %1 (скважность %2 %): коэффициент %3 записан как %4, устройство возвращает %5.</translation>
        </message>
        <message>
            <source>Point %1 (duty %2 %) was written, the device does not report it.</source>
            <translation>Точка %1 (скважность %2 %) записана, но устройство её не сообщает.</translation>
        </message>
        <message>
            <source>The device reports a point %1 (duty %2 %) that was not written.</source>
            <translation>Устройство сообщает точку %1 (скважность %2 %), которая не записывалась.</translation>
        </message>
    </context>
<context>
        <name>PortAccess</name>
        <message>
            <source>%1 is not a serial port.</source>
            <translation>%1 не является последовательным портом.</translation>
        </message>
        <message>
            <source>Serial port %1 not found: it is not listed and no such device exists.</source>
            <translation>Последовательный порт %1 не найден: его нет в списке и такого устройства не существует.</translation>
        </message>
        <message>
            <source>Serial port %1 is in use by another program (a console or another tachra2-cli holds it).</source>
            <translation>Последовательный порт %1 занят другой программой (его держит консоль или другой tachra2-cli).</translation>
        </message>
        <message>
            <source>Serial port %1 did not open: %2</source>
            <translation>Последовательный порт %1 не открылся: %2</translation>
        </message>
    </context>
<context>
        <name>TachraCli</name>
        <message>
            <source>Verification failed: the device reads back flags %1 instead of %2.</source>
            <translation>Проверка не пройдена: устройство возвращает флаги %1 вместо %2.</translation>
        </message>
        <message>
            <source>The new firmware has been written but not started: the device waits in its bootloader; run "tachra2-cli launch" to start it.</source>
            <translation>Новая прошивка записана, но не запущена: устройство ждёт в загрузчике; запустите её командой "tachra2-cli launch".</translation>
        </message>
        <message>
            <source>It has been restarted into it.</source>
            <translation>Устройство перезапущено в неё.</translation>
        </message>
        <message>
            <source>It could not be restarted and waits in its bootloader: run "tachra2-cli launch".</source>
            <translation>Перезапустить его не удалось, оно ждёт в загрузчике: выполните "tachra2-cli launch".</translation>
        </message>
        <message>
            <source>%1, line %2: %3</source>
            <translation>%1, строка %2: %3</translation>
        </message>
        <message>
            <source>duty %1 is outside 0 to %2 %</source>
            <translation>скважность %1 вне диапазона от 0 до %2 %</translation>
        </message>
        <message>
            <source>rpm %1 is outside 0 to %2</source>
            <translation>обороты %1 вне диапазона от 0 до %2</translation>
        </message>
        <message>
            <source>the device refused the confirmation code</source>
            <translation>устройство отклонило код подтверждения</translation>
        </message>
        <message>
            <source>Cannot write to standard output: %1</source>
            <translation>Не удаётся писать в стандартный вывод: %1</translation>
        </message>
    </context>
<context>
        <name>TachraCli</name>
        <message>
            <source>Find the device and check the package against it, then stop: nothing is erased.</source>
            <translation>Найти устройство и проверить пакет для него, затем остановиться: ничего не стирается.</translation>
        </message>
        <message>
            <source>Progress as JSON Lines and a final JSON object on standard output.</source>
            <translation>Ход работы строками JSON и итоговый объект JSON в стандартный вывод.</translation>
        </message>
        <message>
            <source>After the launch, wait for the fan emulator on --port and compare the version it reports with the package's.</source>
            <translation>После запуска дождаться эмулятора вентилятора на --port и сравнить сообщённую им версию с версией пакета.</translation>
        </message>
        <message>
            <source>--wait needs the fan emulator's --port over USB, and a launch</source>
            <translation>для --wait нужны --port эмулятора вентилятора при работе через USB и запуск прошивки</translation>
        </message>
        <message>
            <source>Dry run: %1 (%2 bytes) fits %3; the flash would erase the old firmware, write the new one and %4. Nothing has been changed.</source>
            <translation>Пробный запуск: %1 (%2 байт) подходит для %3; прошивка стёрла бы старую прошивку, записала бы новую и %4. Ничего не изменено.</translation>
        </message>
        <message>
            <source>leave the device in its bootloader</source>
            <translation>оставила бы устройство в загрузчике</translation>
        </message>
        <message>
            <source>launch it</source>
            <translation>запустила бы её</translation>
        </message>
        <message>
            <source>The fan emulator is back with firmware %1.</source>
            <translation>Эмулятор вентилятора снова на связи с прошивкой %1.</translation>
        </message>
        <message>
            <source>Restarts a Norvane bootloader into the firmware it holds.</source>
            <translation>Перезапускает загрузчик Norvane в записанную в нём прошивку.</translation>
        </message>
        <message>
            <source>Interrupted: the device may still wait in its bootloader.</source>
            <translation>Прервано: устройство, возможно, всё ещё ждёт в загрузчике.</translation>
        </message>
        <message>
            <source>The firmware could not be launched.</source>
            <translation>Не удалось запустить прошивку.</translation>
        </message>
        <message>
            <source>The device stays in its bootloader.</source>
            <translation>Устройство остаётся в загрузчике.</translation>
        </message>
        <message>
            <source>The firmware has been launched.</source>
            <translation>Прошивка запущена.</translation>
        </message>
        <message>
            <source>Trace every line and USB request on standard error.</source>
            <translation>Выводить трассировку каждой строки и каждого запроса USB в стандартный поток ошибок.</translation>
        </message>
        <message>
            <source>Print nothing but errors.</source>
            <translation>Не выводить ничего, кроме ошибок.</translation>
        </message>
        <message>
            <source>Language of the messages (en, ru; default: the environment's, then the console's).</source>
            <translation>Язык сообщений (en, ru; по умолчанию — язык окружения, затем консоли).</translation>
        </message>
        <message>
            <source>No bootloader has the serial number %1; connected are:</source>
            <translation>Нет загрузчика с серийным номером %1; подключены:</translation>
        </message>
        <message>
            <source>flash exits with 3 when the old firmware is erased and the new one is incomplete: the device stays in its bootloader and needs a new flash.</source>
            <translation>flash завершается с кодом 3, если старая прошивка стёрта, а новая записана не полностью: устройство остаётся в загрузчике и требует повторной прошивки.</translation>
        </message>
        <message>
            <source>Every command also takes --verbose (a trace of every serial line and USB request on standard error), --quiet (nothing but errors) and --lang CODE.</source>
            <translation>Каждая команда принимает также --verbose (трассировка каждой строки порта и каждого запроса USB в стандартный поток ошибок), --quiet (только ошибки) и --lang КОД.</translation>
        </message>
        <message>
            <source>Start the firmware of a unit waiting in its bootloader.</source>
            <translation>Запустить прошивку устройства, ожидающего в загрузчике.</translation>
        </message>
        <message>
            <source>--lang needs a language code</source>
            <translation>для --lang нужен код языка</translation>
        </message>
        <message>
            <source>--verbose and --quiet exclude each other</source>
            <translation>--verbose и --quiet исключают друг друга</translation>
        </message>
        <message>
            <source>Interrupted while waiting for the fan emulator.</source>
            <translation>Прервано во время ожидания эмулятора вентилятора.</translation>
        </message>
        <message>
            <source>The fan emulator did not come back on %1 within %2 seconds.</source>
            <translation>Эмулятор вентилятора не появился на %1 в течение %2 с.</translation>
        </message>
        <message>
            <source>The fan emulator reports firmware %1, the package is %2.</source>
            <translation>Эмулятор вентилятора сообщает прошивку %1, а в пакете %2.</translation>
        </message>
        <message>
            <source>The package names no version (%1): there is nothing to compare the device with.</source>
            <translation>В пакете не указана версия (%1): сравнивать устройство не с чем.</translation>
        </message>
        <message>
            <source>Waiting for the fan emulator on %1...</source>
            <translation>Ожидание эмулятора вентилятора на %1...</translation>
        </message>
        <message>
            <source>without a version</source>
            <translation>без версии</translation>
        </message>
    </context>
<context>
        <name>UsbBootloaders</name>
        <message>
            <source>no permission</source>
            <translation>нет доступа</translation>
        </message>
        <message>
            <source>cannot be opened</source>
            <translation>не открывается</translation>
        </message>
    </context>
<context>
        <name>TachraCli</name>
        <message>
            <source>A bootloader listed could not be opened.</source>
            <translation>Один из перечисленных загрузчиков не удалось открыть.</translation>
        </message>
    </context>
<context>
        <name>TachraCli</name>
        <message>
            <source>board 0x%1, %2 bytes free</source>
            <translation>плата 0x%1, свободно %2 байт</translation>
        </message>
    </context>
<context>
        <name>TachraCli</name>
        <message>
            <source>it is not a regular file</source>
            <translation>это не обычный файл</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>Device: %1</source>
            <translation>Устройство: %1</translation>
        </message>
    </context>
<context>
        <name>CurveClipboard</name>
        <message>
            <source>The text on the clipboard is too large to be a curve.</source>
            <translation>Текст в буфере обмена слишком велик для кривой.</translation>
        </message>
        <message>
            <source>Invalid line %1</source>
            <translation>Неверная строка %1</translation>
        </message>
        <message>
            <source>The clipboard holds no curve.</source>
            <translation>В буфере обмена нет кривой.</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>Вставка</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>Paste</source>
            <translation>Вставка</translation>
        </message>
    </context>
<context>
        <name>HidrawListing</name>
        <message>
            <source>%1: no permission</source>
            <translation>%1: нет доступа</translation>
        </message>
    </context>
<context>
        <name>PortAdvice</name>
        <message>
            <source>A Norvane fan emulator's port is opened to you by the udev rules %1 (the tachra2 package installs them). Install them, run
%2
then unplug the device and plug it in again.</source>
            <translation>Порт эмулятора вентилятора Norvane открывают для вас правила udev %1 (их устанавливает пакет tachra2). Установите их, выполните
%2
затем отключите устройство и подключите его снова.</translation>
        </message>
        <message>
            <source>Other serial ports belong to the group "%1". Add yourself to it with
%2
then log out and log in again.</source>
            <translation>Остальные последовательные порты принадлежат группе «%1». Добавьте себя в неё командой
%2
затем выйдите из системы и войдите снова.</translation>
        </message>
    </context>
<context>
        <name>NVTachRA</name>
        <message>
            <source>Save &amp;Diagnostics…</source>
            <translation>Сохранить &amp;диагностику…</translation>
        </message>
        <message>
            <source>Trace every serial line, USB request and flash step on the terminal (and for Help, Save Diagnostics).</source>
            <translation>Выводить в терминал каждую строку последовательного порта, каждый запрос USB и каждый шаг прошивки (и сохранять их для «Справка, Сохранить диагностику»).</translation>
        </message>
        <message>
            <source>No display: Tachra2 needs a graphical session; use tachra2-cli on a terminal</source>
            <translation>Нет дисплея: Tachra2 нужен графический сеанс; в терминале используйте tachra2-cli</translation>
        </message>
        <message>
            <source>Save Diagnostics</source>
            <translation>Сохранить диагностику</translation>
        </message>
        <message>
            <source>Text files (*.txt)</source>
            <translation>Текстовые файлы (*.txt)</translation>
        </message>
        <message>
            <source>Diagnostics saved to %1</source>
            <translation>Диагностика сохранена в %1</translation>
        </message>
        <message>
            <source>The diagnostics could not be saved to %1: %2</source>
            <translation>Не удалось сохранить диагностику в %1: %2</translation>
        </message>
    </context>
<context>
        <name>hiddfu_worker</name>
        <message>
            <source>The device is still busy erasing after %1 s. The old firmware may be gone: restart the device and flash the firmware again.</source>
            <translation>Устройство всё ещё занято стиранием спустя %1 с. Старой прошивки может уже не быть: перезапустите устройство и запишите прошивку снова.</translation>
        </message>
        <message>
            <source>The device is still busy erasing its configuration storage after %1 s. Restart the device and try again.</source>
            <translation>Устройство всё ещё занято стиранием хранилища настроек спустя %1 с. Перезапустите устройство и повторите попытку.</translation>
        </message>
        <message>
            <source>read error</source>
            <translation>ошибка чтения</translation>
        </message>
        <message>
            <source>The device is still busy writing after %1 s. The new firmware is incomplete: restart the device and flash the firmware again.</source>
            <translation>Устройство всё ещё занято записью спустя %1 с. Новая прошивка записана не полностью: перезапустите устройство и запишите прошивку снова.</translation>
        </message>
    </context>
<context>
        <name>FlashLock</name>
        <message>
            <source>Another program (process %1) is writing to this bootloader. Wait until it has finished, then try again.</source>
            <translation>Другая программа (процесс %1) записывает в этот загрузчик. Дождитесь её завершения и повторите попытку.</translation>
        </message>
        <message>
            <source>Another program is writing to this bootloader. Wait until it has finished, then try again.</source>
            <translation>Другая программа записывает в этот загрузчик. Дождитесь её завершения и повторите попытку.</translation>
        </message>
        <message>
            <source>Cannot lock the bootloader for this program (%1): %2</source>
            <translation>Не удалось заблокировать загрузчик для этой программы (%1): %2</translation>
        </message>
        <message>
            <source>unknown error</source>
            <translation>неизвестная ошибка</translation>
        </message>
    </context>
<context>
        <name>TachraCli</name>
        <message>
            <source>USB path of the bootloader to use, as dfu list shows it (1-1.2); tells apart bootloaders without a serial number.</source>
            <translation>USB-путь загрузчика, как его показывает dfu list (1-1.2); различает загрузчики без серийного номера.</translation>
        </message>
        <message>
            <source>--path names a USB bootloader, not one on an RS485 line</source>
            <translation>--path указывает USB-загрузчик, а не загрузчик на линии RS485</translation>
        </message>
        <message>
            <source>--path takes a USB path such as 1-1.2, as dfu list shows it, not %1</source>
            <translation>--path принимает USB-путь вида 1-1.2, как его показывает dfu list, а не %1</translation>
        </message>
        <message>
            <source>No bootloader is at the USB path %1; connected are:</source>
            <translation>По USB-пути %1 загрузчика нет; подключены:</translation>
        </message>
        <message>
            <source>No bootloader with the serial number %1 is at the USB path %2; connected are:</source>
            <translation>По USB-пути %2 нет загрузчика с серийным номером %1; подключены:</translation>
        </message>
        <message>
            <source>%1 bootloaders are connected; pick one with --path or --serial:</source>
            <translation>Подключено загрузчиков: %1; выберите один с помощью --path или --serial:</translation>
        </message>
        <message>
            <source>version %1</source>
            <translation>версия %1</translation>
        </message>
        <message>
            <source>Lists the Norvane bootloaders: over USB (USB path, vendor, product, serial number, product string, description, version, board and free space), or on an RS485 line.</source>
            <translation>Показывает загрузчики Norvane: по USB (USB-путь, производитель, продукт, серийный номер, строка продукта, описание, версия, плата и свободное место) или на линии RS485.</translation>
        </message>
    </context>
<context>
    <name>savefile</name>
    <message>
        <location filename="../../core/savefile.cpp" line="41"/>
        <source>No program reads from this pipe</source>
        <translation>Ни одна программа не читает из этого канала</translation>
    </message>
</context>
</TS>
