<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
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
</TS>
