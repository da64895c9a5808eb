FirstName: 
LastName: 
E-mail: 
Telephone: 
Company: 
Address1: 
Address2: 
CityStateZip: 
Date: 
PicData: 3 2 1
Image: 3 2 1

60a0
