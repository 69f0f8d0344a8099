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
        <message>
            <source>The bootloader&apos;s USB device node is closed to you, so the fast flash interface cannot be used and the slower report path writes the firmware. Install the udev rules /usr/lib/udev/rules.d/70-norvane-dfu.rules (the tachra2 package does) in place of the old rule and plug the device in again.</source>
            <translation>USB-узел загрузчика закрыт для вас, поэтому быстрый интерфейс прошивки недоступен и прошивка записывается более медленным способом через отчёты. Установите правила udev /usr/lib/udev/rules.d/70-norvane-dfu.rules (их ставит пакет tachra2) вместо старого правила и переподключите устройство.</translation>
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
            <source>No DFU capable device answered on the serial port %1</source>
            <translation>Ни одно устройство с поддержкой DFU не ответило на последовательном порту %1</translation>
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
</TS>
