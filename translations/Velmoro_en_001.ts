<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_001" sourcelanguage="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>设备型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>连接方式</source>
        <translation>Connect Type</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>CAN</source>
        <translation>CAN</translation>
    </message>
    <message>
        <source>网口 客户端</source>
        <translation>Net Client Mode</translation>
    </message>
    <message>
        <source>网口 服务端</source>
        <translation>Net Server Mode</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>保存日志</source>
        <translation>Save Log</translation>
    </message>
    <message>
        <source>联机</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>超时</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <source>请选择设备型号</source>
        <translation>Choose a device model</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>关于 Velmoro</source>
        <translation>About Velmoro</translation>
    </message>
    <message>
        <source>Velmoro %1
构建时间: %2
Qt %3</source>
        <translation>Velmoro %1
Built: %2
Qt %3</translation>
    </message>
</context>
<context>
    <name>BaseDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>雷达连接</source>
        <translation>Radar Connection</translation>
    </message>
</context>
<context>
    <name>ComForm</name>
    <message>
        <source>串口号</source>
        <translation>Serial Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud Rate</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>Parity Bit</translation>
    </message>
    <message>
        <source>刷新串口</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>No Parity</translation>
    </message>
    <message>
        <source>偶校验</source>
        <translation>Even Parity</translation>
    </message>
    <message>
        <source>奇校验</source>
        <translation>Odd Parity</translation>
    </message>
    <message>
        <source>串口已断开!</source>
        <translation>Serial port lost!</translation>
    </message>
    <message>
        <source>等待设备…</source>
        <translation>Waiting for device…</translation>
    </message>
    <message>
        <source>查找雷达</source>
        <translation>Find Radar</translation>
    </message>
    <message>
        <source>在列出的每个串口上以本型号的每个波特率查找雷达</source>
        <translation>Search every listed port at each baud rate of this model for a radar</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在查找: %1 @ %2</source>
        <translation>Searching: %1 @ %2</translation>
    </message>
    <message>
        <source>%1 已连接, 未查找</source>
        <translation>%1 is connected, not searched</translation>
    </message>
    <message>
        <source>没有可查找的串口</source>
        <translation>No port to search</translation>
    </message>
    <message>
        <source>找到雷达: %1 @ %2 (%3, %4)</source>
        <translation>Radar found: %1 @ %2 (%3, %4)</translation>
    </message>
    <message>
        <source>查找已取消</source>
        <translation>Search cancelled</translation>
    </message>
    <message>
        <source>未找到雷达</source>
        <translation>No radar found</translation>
    </message>
</context>
<context>
    <name>CanDialog</name>
    <message>
        <source>CAN类别</source>
        <translation>CAN Type</translation>
    </message>
    <message>
        <source>CAN设备</source>
        <translation>CAN Device</translation>
    </message>
    <message>
        <source>CAN波特率</source>
        <translation>CAN Baud Rate</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>打开失败!</source>
        <translation>Open Fail!</translation>
    </message>
    <message>
        <source>初始化成功!</source>
        <translation>Init Success!</translation>
    </message>
    <message>
        <source>初始化失败!</source>
        <translation>Init Fail!</translation>
    </message>
    <message>
        <source>启动成功!</source>
        <translation>Start Success!</translation>
    </message>
    <message>
        <source>启动失败!</source>
        <translation>Start Fail!</translation>
    </message>
    <message>
        <source>复位成功!</source>
        <translation>Reset Success!</translation>
    </message>
    <message>
        <source>复位失败!</source>
        <translation>Reset Fail!</translation>
    </message>
    <message>
        <source>CAN已断开!</source>
        <translation>CAN link lost!</translation>
    </message>
    <message>
        <source>CAN速率未设置: 使用接口当前速率</source>
        <translation>CAN bit rate not set: the interface keeps its own</translation>
    </message>
    <message>
        <source>CAN接口已打开!</source>
        <translation>CAN interface already open!</translation>
    </message>
</context>
<context>
    <name>PaintHeightForm</name>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>X起始</source>
        <translation>X Start</translation>
    </message>
    <message>
        <source>X范围</source>
        <translation>X Range</translation>
    </message>
    <message>
        <source>Y起始</source>
        <translation>Y Start</translation>
    </message>
    <message>
        <source>Y范围</source>
        <translation>Y Range</translation>
    </message>
    <message>
        <source>存储时间(s)</source>
        <translation>Memorial Time(s)</translation>
    </message>
    <message>
        <source>自动缩放</source>
        <translation>Auto Scale</translation>
    </message>
    <message>
        <source>时间(s)</source>
        <translation>Time(s)</translation>
    </message>
    <message>
        <source>高度(m)</source>
        <translation>Height(m)</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存为 PNG…</source>
        <translation>Save as PNG…</translation>
    </message>
    <message>
        <source>保存为 PDF…</source>
        <translation>Save as PDF…</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save Picture</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>导出数据</source>
        <translation>Export Data</translation>
    </message>
</context>
<context>
    <name>PaintWaveDataDialog</name>
    <message>
        <source>回波数据</source>
        <translation>Echo Data</translation>
    </message>
    <message>
        <source>X起始</source>
        <translation>X Start</translation>
    </message>
    <message>
        <source>X范围</source>
        <translation>X Range</translation>
    </message>
    <message>
        <source>Y起始</source>
        <translation>Y Start</translation>
    </message>
    <message>
        <source>Y范围</source>
        <translation>Y Range</translation>
    </message>
    <message>
        <source>存储深度</source>
        <translation>Memorial Depth</translation>
    </message>
    <message>
        <source>自动缩放</source>
        <translation>Auto Scale</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存为 PNG…</source>
        <translation>Save as PNG…</translation>
    </message>
    <message>
        <source>保存为 PDF…</source>
        <translation>Save as PDF…</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save Picture</translation>
    </message>
    <message>
        <source>近区采样点</source>
        <translation>Near samples</translation>
    </message>
    <message>
        <source>远区采样点(由远及近)</source>
        <translation>Far samples (farthest first)</translation>
    </message>
    <message>
        <source>幅度(原始值)</source>
        <translation>Amplitude (raw)</translation>
    </message>
</context>
<context>
    <name>Model1Form</name>
    <message>
        <source>雷达信息</source>
        <translation>Radar Information</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>输出频率</source>
        <translation>Output Rate</translation>
    </message>
    <message>
        <source>输出类型</source>
        <translation>Output Type</translation>
    </message>
    <message>
        <source>空</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>雷达配置</source>
        <translation>Radar Configuration</translation>
    </message>
    <message>
        <source>检测周期</source>
        <translation>Detect Period</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud Rate</translation>
    </message>
    <message>
        <source>协议号</source>
        <translation>Protocol Number</translation>
    </message>
    <message>
        <source>设备号</source>
        <translation>Device Number</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>More</translation>
    </message>
    <message>
        <source>高度信息</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>高度值</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>高度值可信度</source>
        <translation>Height Value Reliability</translation>
    </message>
    <message>
        <source>折线图</source>
        <translation>Line Chart</translation>
    </message>
    <message>
        <source>系统升级</source>
        <translation>System Upgrade</translation>
    </message>
    <message>
        <source>升级</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>0 - 无</source>
        <translation>0-NONE</translation>
    </message>
    <message>
        <source>1 - 目标</source>
        <translation>1-Target</translation>
    </message>
    <message>
        <source>2 - 点迹</source>
        <translation>2-Plot</translation>
    </message>
    <message>
        <source>3 - 模拟</source>
        <translation>3-Simulate</translation>
    </message>
    <message>
        <source>1 - 天线扫描开启</source>
        <translation>1-Antenna Scan Open</translation>
    </message>
    <message>
        <source>0 - 天线扫描关闭</source>
        <translation>0-Antenna Scan Close</translation>
    </message>
    <message>
        <source>完成(%1)!</source>
        <translation>Complete (%1)!</translation>
    </message>
    <message>
        <source>错误(%1)!</source>
        <translation>Error (%1)!</translation>
    </message>
    <message>
        <source>校验和错误(%1)!</source>
        <translation>Checksum Error (%1)!</translation>
    </message>
    <message>
        <source>选择升级文件</source>
        <translation>Choose Update File</translation>
    </message>
    <message>
        <source>成功!</source>
        <translation>Success!</translation>
    </message>
    <message>
        <source>失败!</source>
        <translation>Fail!</translation>
    </message>
    <message>
        <source>升级取消!</source>
        <translation>Update Cancel!</translation>
    </message>
    <message>
        <source>升级成功!</source>
        <translation>Update Success!</translation>
    </message>
    <message>
        <source>升级失败!</source>
        <translation>Update Fail!</translation>
    </message>
    <message>
        <source>升级超时!</source>
        <translation>Update Timeout!</translation>
    </message>
    <message>
        <source>升级文件为空!</source>
        <translation>Update File Empty!</translation>
    </message>
    <message>
        <source>升级文件过大!</source>
        <translation>Update File Too Large!</translation>
    </message>
    <message>
        <source>升级进行中!</source>
        <translation>Update in progress!</translation>
    </message>
    <message>
        <source>未连接!</source>
        <translation>Not connected!</translation>
    </message>
    <message>
        <source>CAN不支持此升级!</source>
        <translation>Not available over CAN!</translation>
    </message>
    <message>
        <source>雷达拒绝升级(%1)!</source>
        <translation>Update refused (%1)!</translation>
    </message>
    <message>
        <source>升级结果未知, 请检查版本!</source>
        <translation>Update result unknown, check the version!</translation>
    </message>
    <message>
        <source>成功! 版本: %1</source>
        <translation>Success! Version: %1</translation>
    </message>
    <message>
        <source>成功! 雷达未报告版本, 请检查版本!</source>
        <translation>Success! The radar reported no version, check the version!</translation>
    </message>
    <message>
        <source>是否升级</source>
        <translation>Upgrade Or Not</translation>
    </message>
    <message>
        <source>密码验证</source>
        <translation>Password Confirm</translation>
    </message>
    <message>
        <source>请输入密码:</source>
        <translation>Input Password:</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>密码正确！</source>
        <translation>Password Correct!</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>密码错误！</source>
        <translation>Incorrect Password!</translation>
    </message>
    <message>
        <source>0 - KLV协议</source>
        <translation>0 - KLV Protocol</translation>
    </message>
    <message>
        <source>1 - 调试(VER2)</source>
        <translation>1 - Debug(VER2)</translation>
    </message>
    <message>
        <source>2 - 48协议</source>
        <translation>2 - 48 Protocol</translation>
    </message>
    <message>
        <source>3 - 兼容NRA24协议</source>
        <translation>3 - Compatible with NRA24 Protocol</translation>
    </message>
    <message>
        <source>4 - 兼容TF03协议</source>
        <translation>4 - Compatible with TF03 Protocol</translation>
    </message>
    <message>
        <source>5 - RS485总线协议</source>
        <translation>5 - RS485 Bus Protocol</translation>
    </message>
    <message>
        <source>6 - CAN通讯协议</source>
        <translation>6 - CAN Communication Protocol</translation>
    </message>
    <message>
        <source>7 - 兼容NRA24CAN协议</source>
        <translation>7 - Compatible with NRA24CAN Protocol</translation>
    </message>
    <message>
        <source>8 - 4FDD协议(VER1)</source>
        <translation>8 - 4FDD Protocol (VER1)</translation>
    </message>
    <message>
        <source>9 - AAAA协议(BOOK)</source>
        <translation>9 - AAAA Protocol (BOOK)</translation>
    </message>
    <message>
        <source>10-BOYING</source>
        <translation>10-BOYING</translation>
    </message>
    <message>
        <source>11-无</source>
        <translation>11-NONE</translation>
    </message>
    <message>
        <source>参数无效: %1!</source>
        <translation>Invalid parameter: %1!</translation>
    </message>
    <message>
        <source>请先读取参数!</source>
        <translation>Read the parameters first!</translation>
    </message>
</context>
<context>
    <name>Model2Form</name>
    <message>
        <source>雷达基本信息</source>
        <translation>Radar Basic Information</translation>
    </message>
    <message>
        <source>设备类型</source>
        <translation>Device Type</translation>
    </message>
    <message>
        <source>空</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>设备描述</source>
        <translation>Device Description</translation>
    </message>
    <message>
        <source>位置描述</source>
        <translation>Position Description</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>端口配置</source>
        <translation>Port Configuration</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud Rate</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>Parity Bit</translation>
    </message>
    <message>
        <source>0 - 无校验</source>
        <translation>0 - No Parity</translation>
    </message>
    <message>
        <source>1 - 偶校验</source>
        <translation>1 - Even Parity</translation>
    </message>
    <message>
        <source>2 - 奇校验</source>
        <translation>2 - Odd Parity</translation>
    </message>
    <message>
        <source>检测参数</source>
        <translation>Detection Parameters</translation>
    </message>
    <message>
        <source>设备编号</source>
        <translation>Device Number</translation>
    </message>
    <message>
        <source>检测周期</source>
        <translation>Detect Period</translation>
    </message>
    <message>
        <source>COM通信协议</source>
        <translation>COM Protocol</translation>
    </message>
    <message>
        <source>CAN通信协议</source>
        <translation>CAN Protocol</translation>
    </message>
    <message>
        <source>显示模式</source>
        <translation>View Mode</translation>
    </message>
    <message>
        <source>显示1</source>
        <translation>Display1</translation>
    </message>
    <message>
        <source>显示2</source>
        <translation>Display2</translation>
    </message>
    <message>
        <source>显示3</source>
        <translation>Display3</translation>
    </message>
    <message>
        <source>串口使能</source>
        <translation>COM Enable</translation>
    </message>
    <message>
        <source>高级参数</source>
        <translation>Advanced Parameters</translation>
    </message>
    <message>
        <source>测量高度</source>
        <translation>Measurement Height</translation>
    </message>
    <message>
        <source>高度值</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>高度值可信度</source>
        <translation>Height Value Reliability</translation>
    </message>
    <message>
        <source>数据保存</source>
        <translation>Save Data</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>波形</source>
        <translation>Wave</translation>
    </message>
    <message>
        <source>折线图</source>
        <translation>Line Chart</translation>
    </message>
    <message>
        <source>查看回波数据</source>
        <translation>View Echo Data</translation>
    </message>
    <message>
        <source>系统升级</source>
        <translation>System Upgrade</translation>
    </message>
    <message>
        <source>升级</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>获取参数完成(%1)!</source>
        <translation>Get Parameters Finished(%1)!</translation>
    </message>
    <message>
        <source>设置参数完成(%1)!</source>
        <translation>Parameter Setting Completed(%1)!</translation>
    </message>
    <message>
        <source>设置参数错误(%1)!</source>
        <translation>Parameter Setting Error(%1)!</translation>
    </message>
    <message>
        <source>校验和错误(%1)!</source>
        <translation>Checksum Error (%1)!</translation>
    </message>
    <message>
        <source>雷达基本信息_进行中_SET</source>
        <translation>Radar Base Info Setting</translation>
    </message>
    <message>
        <source>是否升级</source>
        <translation>Upgrade Or Not</translation>
    </message>
    <message>
        <source>密码验证</source>
        <translation>Password Confirm</translation>
    </message>
    <message>
        <source>请输入密码:</source>
        <translation>Input Password:</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>密码错误！</source>
        <translation>Incorrect Password!</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>密码正确！</source>
        <translation>Password Correct!</translation>
    </message>
    <message>
        <source>等待进入升级模式!</source>
        <translation>Waiting To Enter Update Mode!</translation>
    </message>
    <message>
        <source>升级取消!</source>
        <translation>Update Cancel!</translation>
    </message>
    <message>
        <source>升级成功!</source>
        <translation>Update Success!</translation>
    </message>
    <message>
        <source>升级失败!</source>
        <translation>Update Fail!</translation>
    </message>
    <message>
        <source>升级超时!</source>
        <translation>Update Timeout!</translation>
    </message>
    <message>
        <source>升级文件为空!</source>
        <translation>Update File Empty!</translation>
    </message>
    <message>
        <source>升级文件过大!</source>
        <translation>Update File Too Large!</translation>
    </message>
    <message>
        <source>参数无效: %1!</source>
        <translation>Invalid parameter: %1!</translation>
    </message>
    <message>
        <source>剩余 %1 字节</source>
        <translation>%1 bytes left</translation>
    </message>
    <message>
        <source>记录中: %1</source>
        <translation>Recording: %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 (%n 行)</source>
        <translation>
            <numerusform>%1 (%n line)</numerusform>
            <numerusform>%1 (%n lines)</numerusform>
        </translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>升级进行中!</source>
        <translation>Update in progress!</translation>
    </message>
    <message>
        <source>未连接!</source>
        <translation>Not connected!</translation>
    </message>
    <message>
        <source>CAN不支持此升级!</source>
        <translation>Not available over CAN!</translation>
    </message>
    <message>
        <source>雷达拒绝升级(%1)!</source>
        <translation>Update refused (%1)!</translation>
    </message>
    <message>
        <source>升级结果未知, 请检查版本!</source>
        <translation>Update result unknown, check the version!</translation>
    </message>
    <message>
        <source>成功! 版本: %1</source>
        <translation>Success! Version: %1</translation>
    </message>
    <message>
        <source>成功! 雷达未报告版本, 请检查版本!</source>
        <translation>Success! The radar reported no version, check the version!</translation>
    </message>
    <message>
        <source>雷达在升级模式中等待, 请点击升级!</source>
        <translation>Radar Waiting In Update Mode, Press Update!</translation>
    </message>
    <message>
        <source>请先读取参数!</source>
        <translation>Read the parameters first!</translation>
    </message>
</context>
<context>
    <name>AdvanceDetectParamDialog</name>
    <message>
        <source>高级参数</source>
        <translation>Advance Parameter</translation>
    </message>
    <message>
        <source>高级检测参数</source>
        <translation>Advanced Detection Parameters</translation>
    </message>
    <message>
        <source>检测门限(ms)</source>
        <translation>Detection Threshold(ms)</translation>
    </message>
    <message>
        <source>断裂门限</source>
        <translation>Breakdown Threshold</translation>
    </message>
    <message>
        <source>脉冲宽度</source>
        <translation>Pulse Width</translation>
    </message>
    <message>
        <source>增益调节</source>
        <translation>Gain Adjustment</translation>
    </message>
    <message>
        <source>最小速度(km/h)</source>
        <translation>Minimum Speed(km/h)</translation>
    </message>
    <message>
        <source>最大速度(km/h)</source>
        <translation>Maximum Speed(km/h)</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
</context>
<context>
    <name>NetForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>端口号</source>
        <translation>Port Number</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>等待设备…</source>
        <translation>Waiting for device…</translation>
    </message>
</context>
<context>
    <name>NetServerDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>端口号</source>
        <translation>Port Number</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>选择设备</source>
        <translation>Choose Device</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>设备号重复!</source>
        <translation>Duplicate Device Number!</translation>
    </message>
    <message>
        <source>当前设备:</source>
        <translation>Current Device:</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>红</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>设备%1已断开!</source>
        <translation>Device %1 left!</translation>
    </message>
    <message>
        <source>服务器打开失败: %1</source>
        <translation>Failed to open the server: %1</translation>
    </message>
</context>
<context>
    <name>ServerRosterModel</name>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>高度(m)</source>
        <translation>Height(m)</translation>
    </message>
    <message>
        <source>有效值</source>
        <translation>Validity</translation>
    </message>
    <message>
        <source>高度/秒</source>
        <translation>Heights/s</translation>
    </message>
    <message>
        <source>校验错误</source>
        <translation>Checksum Errors</translation>
    </message>
    <message>
        <source>最后收到</source>
        <translation>Last Seen</translation>
    </message>
    <message>
        <source>联机</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>无数据</source>
        <translation>No Data</translation>
    </message>
    <message>
        <source>已断开</source>
        <translation>Left</translation>
    </message>
</context>
<context>
    <name>PlotExport</name>
    <message>
        <source>无法写入文件 %1</source>
        <translation>Cannot write the file %1</translation>
    </message>
</context>
<context>
    <name>FieldCheck</name>
    <message>
        <source>范围: %1 - %2</source>
        <translation>Range: %1 - %2</translation>
    </message>
    <message>
        <source>十六进制: 0 - %1</source>
        <translation>Hexadecimal: 0 - %1</translation>
    </message>
    <message>
        <source>最多 %1 字节 (UTF-8)</source>
        <translation>At most %1 bytes (UTF-8)</translation>
    </message>
    <message>
        <source>从列表中选择一项</source>
        <translation>Choose an item from the list</translation>
    </message>
</context>
</TS>
